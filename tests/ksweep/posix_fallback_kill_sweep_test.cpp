// The night on the real directory, over each file system that lacks
// O_TMPFILE, hard links or RENAME_NOREPLACE: stopped before each call that
// changes the directory, and then run again, the door ends as one whole
// night leaves it, and the settings files are never seen part-written.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/posix_directory.h"
#include "tests/doubles/fallback_calls.h"
#include "tests/ksweep/night_door.h"
#include "tests/support/temp_folder.h"

using namespace night_door;
using testing_doubles::CallCount;
using testing_doubles::FileSystemLacks;

namespace {

using Files = std::map<std::string, std::string>;

// Areas 1 to 3 are freed (by their last message, by their owner's last
// call, with a placeholder base); 4 is kept. No main2.dat, so that the
// night makes it whole.
Files everyFallbackDoor()
{
    Door door;
    door.area(1, "Night Owl", "Chat Corner", 41, "020196");
    door.area(2, "Pixel Pete", "Retro Gaming", 17, "020196");
    door.area(3, "Star Gazer", "Night Sky", 0, "020196");
    door.area(4, "Busy Bee", "Lively", 5, "020196");
    door.user("Night Owl", "030496");
    door.user("Pixel Pete", "012096");
    door.user("Busy Bee", today);
    return {
        {"main.dat", door.mainDat()},
        {"user.dat", door.usersDat()},
        {"MSGA.DAT", message(41, "01/20/96  22:15")},
        {"msgb.dat", message(17, "03/02/96  19:40")},
        {"msgc.dat", message(-1, "012596")},
        {"msgd.dat", message(5, "03/04/96  10:00")},
        {"privatea.dat", "own a"},
        {"log.txt", "an earlier line\r\n"},
        {"node.1", ""},
    };
}

// The first night after an upgrade, which frees nothing: it makes maint.dat
// and main2.dat whole, and nothing after them.
Files nothingFreedDoor()
{
    Door door;
    door.area(1, "Busy Bee", "Lively", 5);
    door.user("Busy Bee", today);
    return {{"main.dat", door.mainDat()}, {"user.dat", door.usersDat()}, {"msga.dat", message(5, "03/04/96  10:00")}};
}

struct KillDoor {
    const char *name;
    Files (*files)();
};

const KillDoor doors[] = {{"three freed", everyFallbackDoor}, {"nothing freed", nothingFreedDoor}};

// A night of KSWEEP20 in `folder`, by the calls `calls`.
int runNight(const test_support::TempFolder &folder, std::shared_ptr<const platform::PosixCalls> calls)
{
    testing_doubles::ScreenConsole console;
    testing_doubles::ScriptedKeyboard keyboard;
    testing_doubles::FixedClock clock;
    platform::PosixDirectory files(folder.path(), std::move(calls));
    testing_doubles::RecordingSignals signals;
    testing_doubles::ScriptedDirectoryLock lock;
    platform::Host host{console, keyboard, clock, files, files, signals, lock};
    common::ProgramMessages messages{"KSWEEP20", {}};
    ksweep::MaintenanceRun run(host, messages);
    return common::runProgram(host, messages, [&] { run.runMaintenance(""); });
}

void put(const test_support::TempFolder &folder, const Files &files)
{
    for (const auto &[name, bytes] : files)
        folder.put(name, bytes);
}

class PosixFallbackKillSweep : public ::testing::TestWithParam<FileSystemLacks> {};

} // namespace

TEST_P(PosixFallbackKillSweep, StoppedAtAnyChangeTheNextNightLeavesWhatOneWholeNightLeaves)
{
    const auto lacking = testing_doubles::callsLacking(GetParam());
    long points = 0;
    for (const KillDoor &door : doors) {
        test_support::TempFolder whole;
        put(whole, door.files());
        auto count = std::make_shared<CallCount>();
        ASSERT_EQ(runNight(whole, testing_doubles::countedCalls(lacking, count)), 0) << door.name;
        const Files after = whole.contents();
        ASSERT_TRUE(after.count("main2.dat")) << door.name;
        const long calls = count->calls;
        ASSERT_GT(calls, 5) << door.name;

        for (long k = 1; k <= calls; ++k) {
            SCOPED_TRACE(std::string(door.name) + ": stopped before call " + std::to_string(k) + " of " +
                         std::to_string(calls));
            test_support::TempFolder folder;
            put(folder, door.files());
            auto stop = std::make_shared<CallCount>();
            stop->stopAt = k;
            EXPECT_THROW(runNight(folder, testing_doubles::countedCalls(lacking, stop)), testing_doubles::Stopped);
            const Files stopped = folder.contents();
            for (const char *name : {"maint.dat", "main2.dat"})
                if (stopped.count(name)) {
                    EXPECT_EQ(stopped.at(name), after.at(name)) << name;
                }

            EXPECT_EQ(runNight(folder, lacking), 0);
            EXPECT_EQ(folder.contents(), after);
        }
        points += calls;
    }
    RecordProperty("stopPoints", static_cast<int>(points));
}

INSTANTIATE_TEST_SUITE_P(EachFileSystem, PosixFallbackKillSweep,
                         ::testing::ValuesIn(testing_doubles::fallbackFileSystems()),
                         [](const auto &info) { return std::string(info.param.name); });
