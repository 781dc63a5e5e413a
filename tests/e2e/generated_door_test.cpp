// The generated doors: their sizes and record counts, and the areas a real
// night of 5 March 1996 frees on them with the settings they carry, in
// both layouts (the previous one through KSLIFT20 first).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "tests/e2e/program_runner.h"
#include "tools/layout/generated_door.h"

namespace {

using door_layout::GeneratedDoor;

// Doors are generated into temporary directories and then checked from outside, by the sizes and
// contents of their files and by what the built programs do to them. The two night tests generate
// a door, upgrade it first if it is in the previous layout, run KSWEEP20 at the fixed clock below,
// and read main.dat back, where a freed area is known by its name. The sizes test stops at the
// files as written, and the last test starts no program: it checks only how command-line words
// fill a GeneratedDoor.
const std::string nightTime = "@1996-03-05 14:07:00";

// Only whole records are read: 1056 bytes in records of 66 give 16 names, and a tail shorter than
// a record is ignored.
std::vector<std::string> areaNamesIn(const std::string &main)
{
    std::vector<std::string> names;
    for (std::size_t at = 0; at + common::AreaRecord::size <= main.size(); at += common::AreaRecord::size)
        names.push_back(
            common::AreaRecord::decode(std::string_view(main).substr(at, common::AreaRecord::size)).name.str());
    return names;
}

// Which of the first `areas` areas the night left abandoned, as letters.
std::string freedAreas(const e2e::TempDir &dir, int areas)
{
    // Letters are added in area order, so areas 11, 2 and 5 come back as "bek", and one string
    // comparison checks both the areas freed and the areas kept.
    std::string freed;
    const std::vector<std::string> names = areaNamesIn(*dir.get("main.dat"));
    // Areas count from 1 and names from 0. at() throws when main.dat holds fewer areas than asked,
    // so a short file cannot pass for one with nothing freed.
    for (int n = 1; n <= areas; ++n)
        if (names.at(static_cast<std::size_t>(n - 1)) == "Abandoned!")
            freed += static_cast<char>('a' + n - 1);
    return freed;
}

e2e::RunResult night(const e2e::TempDir &dir)
{
    e2e::RunOptions options;
    options.fakeTime = nightTime;
    return e2e::runIn(dir.path(), e2e::ksweepPath(), options);
}

std::size_t sizeOf(const e2e::TempDir &dir, const std::string &name)
{
    // A missing file counts as 0 bytes, so with no users this accepts an absent user.dat as well
    // as an empty one.
    return dir.get(name).value_or("").size();
}

} // namespace

TEST(GeneratedDoor, HoldsTheRecordsAskedFor)
{
    struct Case {
        GeneratedDoor::Layout layout;
        int users, messages;
        // userSize and messageSize are the bytes of one record, mainSize is the whole of main.dat,
        // and bases is the number of message base files.
        std::size_t userSize, messageSize, mainSize, bases;
    };
    const Case cases[] = {
        {GeneratedDoor::Layout::current, 40, 7, 105, 1220, 16 * 66, 16},
        {GeneratedDoor::Layout::current, 32767, 0, 105, 1220, 16 * 66, 16}, // the placeholder
        {GeneratedDoor::Layout::previous, 32767, 300, 89, 1189, 8 * 70, 8},
        {GeneratedDoor::Layout::previous, 0, 1, 89, 1189, 8 * 70, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.users) + " users, " + std::to_string(c.messages) + " messages");
        e2e::TempDir dir;
        GeneratedDoor door;
        door.layout = c.layout;
        door.users = c.users;
        door.messages = c.messages;
        door_layout::writeGeneratedDoor(dir.path(), door);
        EXPECT_EQ(sizeOf(dir, "user.dat"), c.userSize * static_cast<std::size_t>(c.users));
        EXPECT_EQ(sizeOf(dir, "main.dat"), c.mainSize);
        // With no messages a base still holds one record, the placeholder, so 0 messages and 1
        // message both give 1220 bytes in the current layout.
        const auto records = static_cast<std::size_t>(c.messages > 0 ? c.messages : 1);
        // All sixteen letters are tried in both layouts, so a previous door with a stray msgi.dat
        // to msgp.dat fails.
        for (std::size_t n = 0; n < 16; ++n) {
            const std::string base = std::string("msg") + static_cast<char>('a' + n) + ".dat";
            EXPECT_EQ(dir.has(base), n < c.bases) << base;
            if (n < c.bases) {
                EXPECT_EQ(sizeOf(dir, base), c.messageSize * records) << base;
            }
        }
    }
    e2e::TempDir dir;
    GeneratedDoor door;
    door_layout::writeGeneratedDoor(dir.path(), door);
    const std::string settings = *dir.get("maint.dat");
    EXPECT_EQ(common::MaintSettings::decode(settings),
              (common::MaintSettings{{}, door_layout::generatedInactiveDays, door_layout::generatedMaxDays}));
}

// The later of an owner's two records decides (a night that took the first
// would keep the owner-away areas and free the kept ones); with room for
// one record an owner, or none, the door still frees what was asked.
TEST(GeneratedDoor, ANightFreesTheChosenAreasAndKeepsTheOthers)
{
    struct Case {
        int users;
        std::vector<int> inactive, aged;
        std::string freed;
        bool handles = false;
    };
    // The freed letters are the inactive and the aged areas merged in area order: 2, 5, 6, 11 with
    // 3 and 16 give "bcefkp". Two records for each of sixteen owners need 32 users, so 40 have
    // room for both and 20 do not.
    const Case cases[] = {
        {40, {2, 5, 6, 11}, {3, 16}, "bcefkp"},
        {20, {1, 4}, {9}, "adi"},
        {0, {7, 8}, {}, "gh"},
        {32767, {}, {}, ""},
        {40, {2, 5, 6, 11}, {3, 16}, "bcefkp", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.users) + " users, freeing " + c.freed + (c.handles ? ", handles" : ""));
        e2e::TempDir dir;
        GeneratedDoor door;
        door.users = c.users;
        door.messages = 4;
        door.inactive = c.inactive;
        door.aged = c.aged;
        door.handles = c.handles;
        door_layout::writeGeneratedDoor(dir.path(), door);
        // The last case differs from the first only in its handles, each ten characters long, and
        // must free the same areas.
        if (c.handles) {
            const std::string users = *dir.get("user.dat");
            for (std::size_t at = 0; at < users.size(); at += common::UserRecord::size)
                EXPECT_EQ(common::UserRecord::decode(std::string_view(users).substr(at, common::UserRecord::size))
                              .displayName.length(),
                          10u);
        }
        const e2e::RunResult result = night(dir);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(freedAreas(dir, 16), c.freed);
        // Each freed area's removal line names the rule that fired.
        std::string expectedLog;
        // The log must hold one line for each freed area, in area order, and no other line. The
        // letter k turns back into 11 and is looked up among the aged areas; an area not found
        // there must have gone for inactivity.
        for (char letter : c.freed) {
            const int area = letter - 'a' + 1;
            const bool aged = std::find(c.aged.begin(), c.aged.end(), area) != c.aged.end();
            expectedLog += aged ? " Maximum Days Exceeded!\r\n" : "due to inactivity.\r\n";
        }
        std::string reasons;
        const std::string log = dir.get("log.txt").value_or("");
        for (std::size_t at = 0; at < log.size();) {
            const std::size_t end = log.find("\r\n", at);
            const std::string line = log.substr(at, end - at);
            // The date and its space are 9 characters, and what follows them is kept. An aged
            // area's line has a second space there, which is why its expected text begins with
            // one.
            reasons += line.substr(line.find("03/05/96 ") + 9) + "\r\n";
            at = end + 2;
        }
        EXPECT_EQ(reasons, expectedLog);
    }
}

TEST(GeneratedDoor, PreviousDoorUpgradesThenFreesTheInactiveAreas)
{
    e2e::TempDir dir;
    GeneratedDoor door;
    door.layout = GeneratedDoor::Layout::previous;
    door.users = 30;
    door.messages = 5;
    door.inactive = {1, 4, 7};
    door_layout::writeGeneratedDoor(dir.path(), door);
    e2e::RunOptions options;
    // The suffix makes libfaketime run the clock a thousand times as fast, so any pause in the
    // upgrade costs the test little.
    options.fakeTime = nightTime + " x1000";
    const e2e::RunResult upgrade = e2e::runIn(dir.path(), e2e::ksliftPath(), options);
    ASSERT_EQ(upgrade.status, 0);
    EXPECT_NE(upgrade.out.find("User Records... 30\n"), std::string::npos) << upgrade.out;
    // Eight bases of 5 messages each make the 40.
    EXPECT_NE(upgrade.out.find("Converting Messages... 40\n"), std::string::npos) << upgrade.out;
    EXPECT_EQ(sizeOf(dir, "user.dat"), 30u * 105);
    EXPECT_EQ(sizeOf(dir, "msgh.dat"), 5u * 1220);
    // The night below therefore starts without a settings file and must still find areas 1, 4 and
    // 7 inactive.
    EXPECT_FALSE(dir.has("maint.dat"));

    EXPECT_EQ(night(dir).status, 0);
    EXPECT_EQ(freedAreas(dir, 8), "adg");
}

TEST(GeneratedDoor, ArgumentsAreReadOrRefusedWithAReason)
{
    GeneratedDoor door;
    std::string directory;
    // An empty string means the arguments were accepted; otherwise the result is the reason for
    // refusal. The test stops here on a refusal, since the checks below read what an accepted call
    // stored.
    ASSERT_EQ(door_layout::readGenerateArguments({"--layout", "previous", "--users", "32767", "--messages", "12",
                                                  "--inactive", "a,h", "--handles", "door"},
                                                 door, directory),
              "");
    EXPECT_TRUE(door.handles);
    EXPECT_EQ(door.layout, GeneratedDoor::Layout::previous);
    EXPECT_EQ(door.users, 32767);
    EXPECT_EQ(door.messages, 12);
    EXPECT_EQ(door.inactive, (std::vector<int>{1, 8}));
    EXPECT_EQ(directory, "door");

    // Among the limits, 32768 is one above the highest user count, q would be a 17th area, and i
    // is a 9th where the previous layout has eight. An area may not be both inactive and aged, and
    // exactly one directory must be given.
    const std::vector<std::vector<std::string>> refused = {
        {"--users", "32768", "door"},
        {"--messages", "-1", "door"},
        {"--users", "12x", "door"},
        {"--layout", "1.0", "door"},
        {"--inactive", "a,,b", "door"},
        {"--inactive", "q", "door"},
        {"--layout", "previous", "--inactive", "i", "door"},
        {"--layout", "previous", "--aged", "a", "door"},
        {"--inactive", "c", "--aged", "c", "door"},
        {"--users", "10"},
        {"--users", "10", "one", "two"},
        {"--colour", "red", "door"},
        {"door", "--users"},
    };
    for (const auto &arguments : refused) {
        std::string joined;
        for (const std::string &a : arguments)
            joined += a + " ";
        EXPECT_NE(door_layout::readGenerateArguments(arguments, door, directory), "") << joined;
    }
}
