// The upgrade stopped, or failed, at each of its file operations in turn,
// then run again to the end: every user, area and message of the original
// door must come out exactly once, converted once, as from a run that was
// never disturbed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/kslift/previous_files.h"
#include "tests/kslift/upgrade_test_support.h"

using testing_doubles::Op;
using testing_doubles::TestHost;
using namespace previous_files;
using namespace upgrade_test;

namespace {

// Whole and partial records, a missing base (msgc) and an empty one (msgd).
void putMixedDoor(testing_doubles::MemoryDirectory &files)
{
    putDoor(files);
    files.put("user.dat", users(4) + std::string(40, 'u'));
    files.put("msgd.dat", "");
    files.put("msge.dat", messages(3, 300) + std::string(600, 'm'));
}

using Operation = std::pair<Op, std::string>;

std::vector<Operation> operationsOfACleanRun(std::map<std::string, std::string> &result)
{
    TestHost t;
    putMixedDoor(t.files);
    std::vector<Operation> operations;
    t.files.beforeOperation = [&](Op op, const std::string &name) { operations.emplace_back(op, name); };
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_EQ(t.console.rowText(8), "        Finished.");
    result = t.files.contents();
    return operations;
}

// The run after the disturbed one: it must finish the upgrade, or find it
// finished already.
void runAgain(TestHost &t)
{
    t.files.beforeOperation = nullptr;
    t.files.clearFaults();
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_TRUE(t.console.errors.empty()) << t.console.errors.front();
    const bool finished = t.console.rowText(8) == "        Finished.";
    const bool alreadyDone = t.console.rowText(4) == "        You Only Need To Run This Utility ONE Time!";
    EXPECT_TRUE(finished || alreadyDone) << t.console.rowText(4) << " / " << t.console.rowText(8);
}

} // namespace

TEST(UpgradeInterruption, StoppedAtAnyOperationTheNextRunCompletesTheUpgrade)
{
    std::map<std::string, std::string> expected;
    const std::vector<Operation> operations = operationsOfACleanRun(expected);
    ASSERT_GT(operations.size(), 50u);

    for (bool powerLost : {false, true}) {
        for (std::size_t k = 1; k <= operations.size(); ++k) {
            SCOPED_TRACE("stopped at operation " + std::to_string(k) + " of " + std::to_string(operations.size()) +
                         " (on " + operations[k - 1].second + ")" + (powerLost ? ", unflushed data lost" : ""));
            TestHost t;
            putMixedDoor(t.files);
            t.files.stopBeforeOperation(static_cast<long>(k));
            EXPECT_THROW(runUpgrade(t), testing_doubles::Stopped);
            if (powerLost)
                t.files.loseUnflushed();
            runAgain(t);
            EXPECT_TRUE(sameFiles(t.files.contents(), expected));
        }
    }
}

TEST(UpgradeInterruption, FailedAtAnyOperationTheNextRunCompletesTheUpgrade)
{
    std::map<std::string, std::string> clean;
    const std::vector<Operation> operations = operationsOfACleanRun(clean);
    std::map<Operation, int> earlier;

    for (std::size_t k = 1; k <= operations.size(); ++k) {
        const auto &[op, name] = operations[k - 1];
        SCOPED_TRACE("operation " + std::to_string(k) + " fails (on " + name + ")");
        TestHost t;
        putMixedDoor(t.files);
        t.files.failOn(op, name, earlier[operations[k - 1]]++, 1);
        // A failure that left a file unconverted ends with status 1 and
        // says why; one the run could do without ends as a clean run.
        const int status = runUpgrade(t);
        const bool finished = t.console.rowText(8) == "        Finished.";
        EXPECT_EQ(status, finished ? 0 : 1);
        EXPECT_EQ(t.console.errors.size(), finished ? 0u : 1u);
        t.console.errors.clear();
        runAgain(t);

        // A settings file that could not be deleted leaves main.dat
        // unconverted, and the next run deletes it.
        EXPECT_TRUE(sameFiles(t.files.contents(), clean));
    }
}
