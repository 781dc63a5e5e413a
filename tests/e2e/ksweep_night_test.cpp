/*
 * Runs KSWEEP20 on a generated door and compares every file it leaves, byte for byte, with a
 * computed result. SampleNight writes the door and remembers its files, run() or runOnBoardClock()
 * starts the program, and expected() derives the outcome from the remembered files, so it can be
 * called before or after a run. The tests vary the clock, the letter case of the names and the
 * number of nights. The last two cover endings with status 1: a main.dat in the previous layout
 * and a log that cannot be opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"
#include "tests/support/golden_notice.h"
#include "tests/support/upper_case.h"
#include "tools/layout/door_layout.h"

namespace {

// The clock runs at its own pace here, so that the notices' stamps read
// 14:07 however slow the machine.
const std::string nightTime = "@1996-03-05 14:07:00";

using test_support::counted;
using test_support::int16;
using test_support::upperCased;

// main.dat's record of an area once freed.
std::string abandoned(std::int16_t counter)
{
    // The result must be exactly as long as one record of main.dat, because replaced() takes its
    // step from this length.
    return counted("none", 30) + counted("Abandoned!", 32) + int16(counter);
}

// Overwrites record `index` of a file of equal records, counting from 0. The offset comes from the
// new record's own length: with 66 bytes, index 7 starts at byte 462. The file is taken by value,
// so the caller's copy stays as it was.
std::string replaced(std::string file, std::size_t index, const std::string &record)
{
    file.replace(index * record.size(), record.size(), record);
    return file;
}

// The sample night (tests/e2e/sample_night.h) and what it must leave.
struct SampleNight {
    e2e::TempDir dir;
    // Keyed by the names as first written, even when the files are then renamed to upper case;
    // expected() relies on these keys.
    std::map<std::string, std::string> before;

    explicit SampleNight(bool dosNames = false)
    {
        e2e::writeSampleNightDoor(dir);
        for (const auto &name : dir.names()) {
            // The bytes are read before the rename, while the file still has this name.
            before[name] = *dir.get(name);
            if (dosNames)
                std::filesystem::rename(dir.file(name), dir.file(upperCased(name)));
        }
    }

    // Each call starts the clock at the same instant again, so a second run falls on the same date
    // as the first.
    e2e::RunResult run()
    {
        e2e::RunOptions options;
        options.fakeTime = nightTime;
        return e2e::runIn(dir.path(), e2e::ksweepPath(), options);
    }

    // The night on the board's clock alone, no library preloaded.
    e2e::RunResult runOnBoardClock(const std::string &setting)
    {
        e2e::RunOptions options;
        options.fakeTime.clear();
        options.environment["KESTLE_CLOCK"] = setting;
        return e2e::runIn(dir.path(), e2e::ksweepPath(), options);
    }

    // What the night must leave, by lower-case name.
    std::map<std::string, std::string> expected() const
    {
        // Starting from the old files means that whatever is not changed below is expected to stay
        // as it was.
        std::map<std::string, std::string> after = before;
        std::string main = before.at("main.dat");
        // The record index matches the letter of the message file: 0, 1, 2 and 7 go with msga,
        // msgb, msgc and msgh. The counter in each record is also the number given to that area's
        // notice below, such as 42 for the first.
        main = replaced(main, 0, abandoned(42));
        main = replaced(main, 1, abandoned(18));
        main = replaced(main, 2, abandoned(9));
        main = replaced(main, 7, abandoned(1));
        after["main.dat"] = main;
        after["msga.dat"] += test_support::goldenNotice("Night Owl", false, 42);
        after["msgb.dat"] += test_support::goldenNotice("Pixel Pete", false, 18);
        // The flag is true only for this area, the one whose log line says "Maximum Days
        // Exceeded!"; the other three went for inactivity.
        after["msgc.dat"] += test_support::goldenNotice("Green Thumb", true, 9);
        after["msgh.dat"] = test_support::goldenNotice("Star Gazer", false, 1); // the placeholder's place
        for (const char *gone :
             {"privatea.dat", "privateb.dat", "privateh.dat", "node.1", "node.2", "d.bsy", "main.bsy"})
            after.erase(gone);
        // The lines stand in the order of the records in main.dat.
        after["log.txt"] = "Chat Corner  removed on 03/05/96 due to inactivity.\r\n"
                           "Retro Gaming  removed on 03/05/96 due to inactivity.\r\n"
                           "Garden Path  removed on 03/05/96  Maximum Days Exceeded!\r\n"
                           "Night Sky  removed on 03/05/96 due to inactivity.\r\n";
        return after;
    }
};

} // namespace

TEST(KsweepNight, FreesOneAreaByEachRuleAndKeepsTheRest)
{
    SampleNight night;
    const auto result = night.run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, e2e::sampleNightScreen);
    EXPECT_EQ(result.err, "");

    const auto expected = night.expected();
    std::vector<std::string> names;
    for (const auto &[name, bytes] : expected) {
        names.push_back(name);
        // A missing file yields an empty optional, which counts as a mismatch here and does not
        // stop the loop.
        EXPECT_EQ(night.dir.get(name), bytes) << name;
    }
    // Protected Sysop Lounge, Abandoned!, Old Movies (owner "none"), Book
    // Nook and the vacant slots keep every byte; nothing else appears.
    EXPECT_EQ(night.dir.names(), names);
}

TEST(KsweepNight, TheBoardsClockAloneDatesTheNight)
{
    // A starting instant: the log's dates and the notices' stamps.
    SampleNight started;
    const auto result = started.runOnBoardClock("@1996-03-05 14:07");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, e2e::sampleNightScreen);
    // Compares names and bytes at once, so a stray file fails it too.
    EXPECT_EQ(started.dir.contents(), started.expected());

    // Days back from the host's date (UTC, as the runner sets TZ) to the
    // same night; the notices then carry the host's time of day.
    const std::time_t now = std::time(nullptr);
    // Whole days since 1970, less the target day: on day 20000 this gives 10440, and the setting
    // becomes "-10440d".
    const std::int64_t days = now / 86400 - 9560; // 1996-03-05 is day 9560 of 1970
    SampleNight shifted;
    const auto back = shifted.runOnBoardClock("-" + std::to_string(days) + "d");
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.out, e2e::sampleNightScreen);
    // Only the log is compared whole. It holds dates without times, while the notices contain the
    // host's time of day and would differ from expected().
    EXPECT_EQ(shifted.dir.get("log.txt"), shifted.expected().at("log.txt"));
    const std::string base = *shifted.dir.get("msgh.dat");
    // Stops the test on a short file, where substr could throw.
    ASSERT_GE(base.size(), 31u + 16u);
    // The byte 0x0f is 15, the length of the stamp after it. Ten of those characters are the date
    // and two spaces, checked here; the other five are the time, which depends on the host.
    EXPECT_EQ(base.substr(31, 1 + 10), std::string(1, '\x0f') + "03/05/96  ") << base.substr(31, 16);
}

TEST(KsweepNight, TheSameNightOnTheUpperCaseNamesADosMachineLeaves)
{
    SampleNight night(true);
    const auto result = night.run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, e2e::sampleNightScreen);

    std::vector<std::string> names;
    for (const auto &[name, bytes] : night.expected()) {
        // Existing files are written where they are; the new log takes
        // their letter case.
        const std::string stored = upperCased(name);
        names.push_back(stored);
        EXPECT_EQ(night.dir.get(stored), bytes) << stored;
    }
    // The map is ordered by the lower-case names. Upper case can change that order, since a
    // character such as the underscore sorts after capitals but before small letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(night.dir.names(), names);
}

TEST(KsweepNight, ASecondNightFindsNothingMoreToFree)
{
    SampleNight night;
    // The first night must succeed, or the second would prove nothing. main.dat is read between
    // the two, so the comparison below shows what the second alone did.
    ASSERT_EQ(night.run().status, 0);
    const std::string main = *night.dir.get("main.dat");
    const auto second = night.run();
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "Kestle Maintenance Utility v2.0\nNightly area upkeep for the Kestle door\n\nDone...\n\n");
    EXPECT_EQ(night.dir.get("main.dat"), main);
    // Still the four lines of the first night; the second adds none.
    EXPECT_EQ(night.dir.get("log.txt"), night.expected().at("log.txt"));
}

TEST(KsweepNight, TheVersionGuardRefusesThePreviousLayout)
{
    std::string rule;
    for (int i = 0; i < 32; ++i)
        rule += "\u2500";
    for (const char *argument : {"", "/H", "/S"}) {
        e2e::TempDir dir;
        // 560 bytes, which the message below reports as 8 records of 70. The filler holds no
        // usable names or dates, so the refusal cannot depend on them.
        const std::string previous(8 * 70, '\x02');
        dir.put("main.dat", previous);
        e2e::RunOptions options;
        if (*argument)
            options.arguments = {argument};
        const auto result = e2e::runIn(dir.path(), e2e::ksweepPath(), options);
        EXPECT_EQ(result.status, 1) << argument;
        EXPECT_EQ(result.err, "KSWEEP20: main.dat is in the previous version's layout (8 records of 70 bytes); run "
                              "KSLIFT20 first\n")
            << argument;
        EXPECT_EQ(result.out, "\nKestle Maintenance Utility v2.0\n" + rule +
                                  "\nYou must run KSLIFT20.EXE before using KSWEEP20.EXE or Kestle V2.0...\n\n")
            << argument;
        EXPECT_EQ(dir.get("log.txt"), "Run KSLIFT20.EXE before using KSWEEP20.EXE or Kestle V2.0!\r\n") << argument;
        EXPECT_EQ(dir.get("main.dat"), previous) << argument;
        // The advice in log.txt is the only new file, whatever the argument.
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"log.txt", "main.dat"})) << argument;
    }
}

TEST(KsweepNight, ALogThatCannotBeWrittenEndsWithStatusOne)
{
    // A removal whose log line cannot be written is not done at all.
    SampleNight night;
    // A directory of that name cannot be opened for writing even by root, so this test needs no
    // change of user.
    std::filesystem::create_directory(night.dir.file("log.txt"));
    const auto result = night.run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "KSWEEP20: cannot open log.txt: Is a directory\n");
    EXPECT_NE(result.out.find("Removing Chat Corner...  \n"), std::string::npos);
    EXPECT_EQ(result.out.find("Done..."), std::string::npos);
    // main.dat and the message files are among these, so the log must be tried before an area is
    // touched.
    for (const auto &[name, bytes] : night.before)
        EXPECT_EQ(night.dir.get(name), bytes) << name;
}
