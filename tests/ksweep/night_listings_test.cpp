// How often a night on the real directory lists it: each listing is a pass
// over everything the directory holds, so a door crowded with other entries
// pays for every one.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/posix_directory.h"
#include "tests/ksweep/night_door.h"
#include "tests/support/counting_listings.h"
#include "tests/support/temp_folder.h"

using namespace night_door;
using test_support::countingListings;

// A door of lower-case names with its settings files and its log: the
// journal's look, the check of five files' spellings in one, and the busy
// flags' sweep; no listing a name, and none an area.
TEST(NightListings, ANightListsTheDirectoryThreeTimesAtMost)
{
    Door door;
    for (int area = 1; area <= 16; ++area)
        door.area(area, "Busy Bee", "Lively", 5);
    door.user("Busy Bee", today);
    test_support::TempFolder folder;
    folder.put("main.dat", door.mainDat());
    folder.put("main2.dat", door.datesDat());
    folder.put("maint.dat", door.settings.encode());
    folder.put("user.dat", door.usersDat());
    folder.put("log.txt", "an earlier line\r\n");
    for (char letter = 'a'; letter <= 'p'; ++letter)
        folder.put(std::string("msg") + letter + ".dat", message(5, "03/04/96  10:00"));

    auto listings = std::make_shared<int>(0);
    testing_doubles::ScreenConsole console;
    testing_doubles::ScriptedKeyboard keyboard;
    testing_doubles::FixedClock clock;
    platform::PosixDirectory files(folder.path(), countingListings(listings));
    testing_doubles::RecordingSignals signals;
    testing_doubles::ScriptedDirectoryLock lock;
    platform::Host host{console, keyboard, clock, files, files, signals, lock};
    common::ProgramMessages messages{"KSWEEP20", {}};
    ksweep::MaintenanceRun run(host, messages);
    ASSERT_EQ(common::runProgram(host, messages, [&] { run.runMaintenance(""); }), 0);
    EXPECT_LE(*listings, 3);
}
