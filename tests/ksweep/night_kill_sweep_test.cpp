// A night stopped before each of its file operations in turn, as a kill or
// a power loss would stop it, and then run again: the next night finishes
// or undoes what the stopped one left, and the door ends exactly as one
// night run to its end leaves it. maint.dat and main2.dat are never seen
// empty or part-written in between.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/ksweep/night_door.h"

using namespace night_door;

namespace {

// Areas freed by each rule: 1 by its last message, 2 by its owner's last
// call, 3 with an empty base's placeholder, 4 without a base, 5 by its age;
// 6 is kept.
void putEveryRuleDoor(MemoryDirectory &files)
{
    Door door;
    door.settings.maxDays = 60;
    door.area(1, "Night Owl", "Chat Corner", 41, "020196");
    door.area(2, "Pixel Pete", "Retro Gaming", 17, "020196");
    door.area(3, "Star Gazer", "Night Sky", 0, "020196");
    door.area(4, "New Kid", "Fresh Start", 0, "010196");
    door.area(5, "Green Thumb", "Garden Path", 8, "010296");
    door.area(6, "Busy Bee", "Lively", 5, "020196");
    door.user("Night Owl", "030496");
    door.user("Pixel Pete", "012096");
    door.user("Green Thumb", "030496");
    door.user("Busy Bee", today);
    door.writeTo(files);
    files.put("msga.dat", message(40, "01/19/96  21:00") + message(41, "01/20/96  22:15"));
    files.put("msgb.dat", message(17, "03/02/96  19:40"));
    files.put("msgc.dat", message(-1, "012596"));
    files.put("msge.dat", message(8, "03/04/96  08:45"));
    files.put("msgf.dat", message(5, "03/04/96  10:00"));
    for (const char *name : {"privatea.dat", "privated.dat", "privatee.dat"})
        files.put(name, std::string("own ") + name);
    files.put("log.txt", "an earlier line\r\n");
    for (const char *flag : {"node.1", "node.2", "a.bsy", "port.bsy"})
        files.put(flag, "");
}

// The same kind of door as a DOS machine leaves it: every name in upper
// case, one freed area without a base and one whose base is only the
// placeholder.
void putDosDoor(MemoryDirectory &files)
{
    Door door;
    door.area(1, "Night Owl", "Chat Corner", 41, "010296");
    door.area(2, "Star Gazer", "Night Sky", 0, "010296");
    door.area(3, "New Kid", "Fresh Start", 0, "010196");
    door.area(4, "Busy Bee", "Lively", 5, "030196");
    door.user("Night Owl", "030496");
    door.user("Busy Bee", today);
    files.put("MAIN.DAT", door.mainDat());
    files.put("MAIN2.DAT", door.datesDat());
    files.put("MAINT.DAT", door.settings.encode());
    files.put("USER.DAT", door.usersDat());
    files.put("MSGA.DAT", message(41, "01/20/96  22:15"));
    files.put("MSGB.DAT", message(-1, "012596"));
    files.put("MSGD.DAT", message(5, "03/04/96  10:00"));
    files.put("PRIVATEA.DAT", "own a");
    files.put("PRIVATEC.DAT", "own c");
    files.put("LOG.TXT", "an earlier line\r\n");
    files.put("NODE.1", "");
}

// The first night after an upgrade: no maint.dat and no main2.dat, so the
// defaults (30 days, no maximum) and today's date for every area.
void putFirstNightDoor(MemoryDirectory &files)
{
    Door door;
    door.area(1, "Night Owl", "Chat Corner", 41);
    door.area(2, "Pixel Pete", "Retro Gaming", 17);
    door.area(3, "Busy Bee", "Lively", 5);
    door.user("Night Owl", "030496");
    door.user("Pixel Pete", "012096");
    door.user("Busy Bee", today);
    files.put("main.dat", door.mainDat());
    files.put("user.dat", door.usersDat());
    files.put("msga.dat", message(41, "01/20/96  22:15"));
    files.put("msgb.dat", message(17, "03/02/96  19:40"));
    files.put("msgc.dat", message(5, "03/04/96  10:00"));
    files.put("privateb.dat", "own b");
}

struct KillDoor {
    const char *name;
    std::function<void(MemoryDirectory &)> put;
    int freed; // areas a whole night frees
};

const KillDoor doors[] = {
    {"every rule", putEveryRuleDoor, 5},
    {"DOS names", putDosDoor, 3},
    {"first night", putFirstNightDoor, 2},
};

// A settings file is missing or whole: never empty, never cut short.
void expectSettingsFilesWholeOrMissing(const Files &stopped, const Files &after)
{
    for (const char *name : {"maint.dat", "main2.dat", "MAINT.DAT", "MAIN2.DAT"}) {
        const auto now = stopped.find(name);
        const auto done = after.find(name);
        if (now != stopped.end() && done != after.end()) {
            EXPECT_EQ(now->second, done->second) << name;
        }
    }
}

} // namespace

TEST(NightKillSweep, StoppedAtAnyOperationTheNextNightLeavesWhatOneWholeNightLeaves)
{
    for (const KillDoor &door : doors) {
        SCOPED_TRACE(door.name);
        const WholeRun night = wholeNight(door.put);
        EXPECT_EQ(night.status, 0) << door.name;
        ASSERT_EQ(
            countOf(night.after.at(door.name == std::string("DOS names") ? "LOG.TXT" : "log.txt"), "  removed on "),
            door.freed)
            << door.name;
        sweepNightStops(door.put, night,
                        [&](const Files &stopped) { expectSettingsFilesWholeOrMissing(stopped, night.after); });
    }
}

// The counts the sweep covers, for the note on the issue.
TEST(NightKillSweep, CoversEveryOperationOfTheThreeDoors)
{
    long points = 0;
    for (const KillDoor &door : doors) {
        const WholeRun night = wholeNight(door.put);
        EXPECT_EQ(night.status, 0) << door.name;
        points += static_cast<long>(night.operations.size());
    }
    RecordProperty("stopPoints", static_cast<int>(points));
    EXPECT_GT(points, 300);
}
