// The flock on the door directory, between two holders and across a fork.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_directory_lock.h"
#include "tests/platform/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

using Attempt = platform::DirectoryLock::Attempt;

TEST(PosixDirectoryLock, OneHolderAtATimeAndNoFileAdded)
{
    test_support::TempFolder folder;
    platform::PosixDirectoryLock first(folder.path());
    // The same directory spelt differently, so the two holders must meet on the directory itself,
    // not on equal path strings.
    platform::PosixDirectoryLock second(folder.path() + "/.");
    EXPECT_EQ(first.tryTake(), Attempt::taken);
    // Taking it again while holding it succeeds and is not counted: the single release() below
    // frees it after two takes.
    EXPECT_EQ(first.tryTake(), Attempt::taken);
    EXPECT_EQ(second.tryTake(), Attempt::held);
    // Another process meets the same lock.
    const auto child = platform_tests::runInChild([&](int report) {
        // A lock object of the child's own, since an flock descriptor inherited over the fork
        // would share the parent's hold.
        platform::PosixDirectoryLock other(folder.path());
        platform_tests::report(report, other.tryTake() == Attempt::held ? "held" : "not held");
    });
    EXPECT_EQ(child.report, "held");
    first.release();
    EXPECT_EQ(second.tryTake(), Attempt::taken);
    EXPECT_EQ(second.where(), folder.path());
    EXPECT_TRUE(folder.names().empty());
}

TEST(PosixDirectoryLock, AFolderThatCannotBeOpenedIsAFailureWithItsReason)
{
    test_support::TempFolder folder;
    platform::PosixDirectoryLock missing(folder.file("gone"));
    // A missing folder must not read as `held`, which would mean another holder exists.
    EXPECT_EQ(missing.tryTake(), Attempt::failed);
    EXPECT_EQ(missing.reason(), "No such file or directory");
}

} // namespace
