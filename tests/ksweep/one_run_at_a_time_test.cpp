// KSWEEP20 and the hold on the door directory: the night holds it for all
// of its file operations, /C only while it loads and saves, /S and /H never;
// a run that finds it held waits, and gives up after a minute untouched.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "tests/ksweep/night_door.h"

using namespace night_door;

namespace {

// Chat Corner, created long ago and without a message, goes tonight.
Door idleDoor()
{
    Door door;
    door.area(1, "Night Owl", "Chat Corner", 41, "010296");
    return door;
}

// Counts the file operations made while this run did not hold the directory.
struct UnheldOperations {
    int count = 0;
    explicit UnheldOperations(TestHost &t)
    {
        t.files.beforeOperation = [this, &t](Op, const std::string &) {
            if (!t.lock.holding)
                ++count;
        };
    }
};

int waitedMilliseconds(const TestHost &t)
{
    return std::accumulate(t.clock.waits.begin(), t.clock.waits.end(), 0);
}

} // namespace

TEST(OneRunAtATime, TheNightHoldsTheDirectoryForEveryFileItTouches)
{
    TestHost t;
    idleDoor().writeTo(t.files);
    const UnheldOperations unheld(t);
    EXPECT_EQ(runKsweep(t), 0);
    EXPECT_EQ(unheld.count, 0);
    EXPECT_GT(t.files.operationCount(), 0);
    EXPECT_EQ(t.lock.takes, 1);
    EXPECT_FALSE(t.lock.holding);
    const AreaRecord freed{"none", "Abandoned!", 42};
    EXPECT_EQ(t.files.get("main.dat")->substr(0, 66), freed.encode());
    EXPECT_TRUE(t.console.errors.empty());
}

TEST(OneRunAtATime, ANightWaitsForTheOtherRunThenWorksAsUsual)
{
    TestHost t;
    idleDoor().writeTo(t.files);
    t.lock.heldTries = 3;
    EXPECT_EQ(runKsweep(t), 0);
    EXPECT_EQ(t.clock.waits, (std::vector<int>{500, 500, 500}));
    EXPECT_EQ(t.console.errors,
              std::vector<std::string>{"KSWEEP20: another run holds /door; waiting up to 60 seconds"});
    EXPECT_NE(t.console.transcript.find("Removing Chat Corner"), std::string::npos);
    EXPECT_NE(t.console.transcript.find("Done..."), std::string::npos);
}

TEST(OneRunAtATime, AfterAMinuteHeldTheRunEndsWithStatusOneAndTouchesNothing)
{
    for (const char *argument : {"", "/C"}) {
        TestHost t;
        idleDoor().writeTo(t.files);
        t.lock.heldTries = -1;
        EXPECT_EQ(runKsweep(t, argument), 1) << argument;
        EXPECT_EQ(waitedMilliseconds(t), 60000) << argument;
        EXPECT_EQ(t.console.errors,
                  (std::vector<std::string>{"KSWEEP20: another run holds /door; waiting up to 60 seconds",
                                            "KSWEEP20: another run still holds /door after 60 seconds; nothing done"}))
            << argument;
        EXPECT_EQ(t.lock.takes, 0) << argument;
        // /C read main.dat for its version guard, and only that.
        EXPECT_EQ(t.files.operationCount(), *argument ? 3 : 0) << argument;
        EXPECT_EQ(t.files.get("main.dat"), idleDoor().mainDat()) << argument;
        EXPECT_FALSE(t.files.has("log.txt")) << argument;
    }
}

TEST(OneRunAtATime, ADirectoryThatCannotBeLockedIsWorkedOnWithAWarning)
{
    TestHost t;
    idleDoor().writeTo(t.files);
    t.lock.failing = true;
    EXPECT_EQ(runKsweep(t), 0);
    EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSWEEP20: cannot lock /door (No locks available); going "
                                                         "on without guarding against a second run"});
    EXPECT_NE(t.console.transcript.find("Removing Chat Corner"), std::string::npos);
}

// A keyboard that notes whether the run held the directory at each key.
struct WatchingKeyboard : platform::Keyboard {
    TestHost &t;
    int keysWhileHeld = 0;
    explicit WatchingKeyboard(TestHost &t) : t(t) {}
    int readKey() override
    {
        if (t.lock.holding)
            ++keysWhileHeld;
        return t.keyboard.readKey();
    }
};

TEST(OneRunAtATime, ConfigureHoldsTheDirectoryToLoadAndToSaveButNotForKeys)
{
    TestHost t;
    idleDoor().writeTo(t.files);
    t.files.erase("main2.dat"); // the load creates it
    t.keyboard.type("45\n0\ny");
    WatchingKeyboard keys(t);
    platform::Host host{t.console, keys, t.clock, t.files, t.files, t.signals, t.lock};
    int unheldWrites = 0;
    t.files.beforeOperation = [&](Op op, const std::string &) {
        if (!t.lock.holding && (op == Op::create || op == Op::write))
            ++unheldWrites;
    };
    common::ProgramMessages messages{"KSWEEP20", {}};
    ksweep::MaintenanceRun run(host, messages);
    EXPECT_EQ(common::runProgram(host, messages, [&] { run.runMaintenance("/C"); }), 0);
    EXPECT_EQ(unheldWrites, 0);
    EXPECT_EQ(keys.keysWhileHeld, 0);
    EXPECT_EQ(t.lock.takes, 2);
    EXPECT_FALSE(t.lock.holding);
    EXPECT_TRUE(t.files.has("main2.dat"));
    EXPECT_EQ(t.files.get("maint.dat")->substr(16), std::string("\x2D\0\0\0", 4));
}

TEST(OneRunAtATime, ShowAndHelpNeverAskForTheDirectory)
{
    for (const char *argument : {"/S", "/H", "/?"}) {
        TestHost t;
        idleDoor().writeTo(t.files);
        t.lock.heldTries = -1;
        EXPECT_EQ(runKsweep(t, argument), 0) << argument;
        EXPECT_EQ(t.lock.tries, 0) << argument;
        EXPECT_TRUE(t.clock.waits.empty()) << argument;
    }
}

// Another run takes the directory while the sysop answers: the save waits
// for it, and after a minute gives up with maint.dat as it was.
TEST(OneRunAtATime, ConfigureGivesUpItsSaveWhenTheDirectoryStaysHeld)
{
    TestHost t;
    idleDoor().writeTo(t.files);
    const std::string settings = *t.files.get("maint.dat");
    t.keyboard.type("45\n0\ny");
    struct TakenMeanwhile : platform::Keyboard {
        TestHost &t;
        explicit TakenMeanwhile(TestHost &t) : t(t) {}
        int readKey() override
        {
            t.lock.heldTries = -1;
            return t.keyboard.readKey();
        }
    } keys(t);
    platform::Host host{t.console, keys, t.clock, t.files, t.files, t.signals, t.lock};
    common::ProgramMessages messages{"KSWEEP20", {}};
    ksweep::MaintenanceRun run(host, messages);
    EXPECT_EQ(common::runProgram(host, messages, [&] { run.runMaintenance("/C"); }), 1);
    EXPECT_NE(t.console.transcript.find("Saving..."), std::string::npos);
    EXPECT_EQ(waitedMilliseconds(t), 60000);
    EXPECT_EQ(t.console.errors.back(), "KSWEEP20: another run still holds /door after 60 seconds; nothing done");
    EXPECT_EQ(t.files.get("maint.dat"), settings);
}
