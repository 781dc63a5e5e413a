// KSLIFT20 holds the door directory for its whole run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kslift/previous_files.h"
#include "tests/kslift/upgrade_test_support.h"

using testing_doubles::Op;
using testing_doubles::TestHost;

TEST(UpgradeOneRunAtATime, HeldForAMinuteTheUpgradeEndsWithStatusOneUntouched)
{
    TestHost t;
    previous_files::putDoor(t.files);
    const auto names = t.files.names();
    // With -1 the lock never comes free, so the run waits out its minute; the second test's 2 lets
    // it in after two held tries.
    t.lock.heldTries = -1;
    EXPECT_EQ(upgrade_test::runUpgrade(t), 1);
    // Equal names alone would miss a read or a rewrite made before the lock was held.
    EXPECT_EQ(t.files.operationCount(), 0);
    EXPECT_EQ(t.files.names(), names);
    ASSERT_EQ(t.console.errors.size(), 2u);
    EXPECT_EQ(t.console.errors[0], "KSLIFT20: another run holds /door; waiting up to 60 seconds");
    EXPECT_EQ(t.console.errors[1], "KSLIFT20: another run still holds /door after 60 seconds; nothing done");
}

TEST(UpgradeOneRunAtATime, TheUpgradeHoldsTheDirectoryForEveryFileItTouches)
{
    TestHost t;
    previous_files::putDoor(t.files);
    t.lock.heldTries = 2;
    int unheld = 0;
    // The hook runs ahead of each file operation, so it catches one made too early or after
    // release.
    t.files.beforeOperation = [&](Op, const std::string &) {
        if (!t.lock.holding)
            ++unheld;
    };
    EXPECT_EQ(upgrade_test::runUpgrade(t), 0);
    EXPECT_EQ(unheld, 0);
    // A run that touched no file would also leave unheld at 0.
    EXPECT_GT(t.files.operationCount(), 0);
    EXPECT_FALSE(t.lock.holding);
    EXPECT_NE(t.console.transcript.find("Finished."), std::string::npos);
}
