// KESTLE_CLOCK on its own, no library preloaded: the board's date in the
// files the programs write, and a value that is no setting refused before
// any file is touched.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/area_names.h"
#include "common/records.h"
#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

e2e::RunOptions onBoardClock(const std::string &setting, std::vector<std::string> arguments = {})
{
    e2e::RunOptions options;
    options.fakeTime.clear();
    options.environment["KESTLE_CLOCK"] = setting;
    options.arguments = std::move(arguments);
    return options;
}

std::string twoDigits(int number)
{
    return std::string(1, static_cast<char>('0' + number / 10 % 10)) + static_cast<char>('0' + number % 10);
}

} // namespace

TEST(BoardClock, ConfigureDatesANewMain2DatYearsBack)
{
    e2e::TempDir dir;
    door_layout::writeSampleDoor(dir.path());
    std::filesystem::remove(dir.file("main2.dat"));
    e2e::RunOptions options = onBoardClock("-28y", {"/C"});
    options.input = "30\n60\nnnnnnnnnnnnnnnnn";
    // The runner's TZ is UTC; a run across midnight is left to chance.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const auto result = e2e::runIn(dir.path(), e2e::ksweepPath(), options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // 28 years back keep every 29 February.
    const std::string today = twoDigits(utc.tm_mon + 1) + twoDigits(utc.tm_mday) + twoDigits(utc.tm_year + 1900 - 28);
    std::string dates;
    for (int area = 1; area <= common::areaCount; ++area)
        dates += common::AreaDateRecord{today}.encode();
    EXPECT_EQ(dir.get("main2.dat"), dates) << today;
}

TEST(BoardClock, AValueThatIsNoSettingEndsEveryRunBeforeAnyFile)
{
    const std::string forms =
        " is none of -Ny (years back), -Nd (days back) or @YYYY-MM-DD HH:MM (a starting instant)\n";
    const struct {
        std::string setting;
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {"-28", {}, "KSWEEP20: KESTLE_CLOCK='-28'" + forms},
        {"+5d", {"/S"}, "KSWEEP20: KESTLE_CLOCK='+5d'" + forms},
        {"-28y ", {"/C"}, "KSWEEP20: KESTLE_CLOCK='-28y '" + forms},
        {"@1996-02-30 04:30", {"/H"}, "KSWEEP20: KESTLE_CLOCK='@1996-02-30 04:30': no such date or time\n"},
        {"-9999y", {"--dry-run"}, "KSWEEP20: KESTLE_CLOCK='-9999y': at most 1000 years back\n"},
        {"yesterday", {"--report", "--json"}, "KSWEEP20: KESTLE_CLOCK='yesterday'" + forms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        e2e::TempDir dir;
        door_layout::writeSampleDoor(dir.path());
        std::filesystem::remove(dir.file("main2.dat"));
        std::filesystem::remove(dir.file("maint.dat"));
        dir.put("node.1", "");
        const auto before = dir.contents();
        e2e::RunOptions options = onBoardClock(c.setting, c.arguments);
        options.input = "30\n60\nnnnnnnnnnnnnnnnn";
        const auto result = e2e::runIn(dir.path(), e2e::ksweepPath(), options);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.err);
        // With --json the monitor's document says so too; else nothing is shown.
        if (c.arguments.size() == 2) {
            EXPECT_NE(result.out.find("\"ok\": false,\n  \"status\": 2,"), std::string::npos) << result.out;
        } else {
            EXPECT_EQ(result.out, "");
        }
        EXPECT_EQ(dir.contents(), before);
    }
}

TEST(BoardClock, OnlyKsweepReadsIt)
{
    // The long options that read no date still answer.
    e2e::TempDir dir;
    const auto help = e2e::runIn(dir.path(), e2e::ksweepPath(), onBoardClock("bad", {"--version"}));
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // The upgrade reads no date.
    door_layout::writePreviousDoor(dir.path());
    e2e::RunOptions options = onBoardClock("bad");
    options.fakeTime = "@1996-03-05 14:07:00 x10"; // the title's wait
    const auto upgrade = e2e::runIn(dir.path(), e2e::ksliftPath(), options);
    EXPECT_EQ(upgrade.status, 0);
    EXPECT_EQ(upgrade.err, "");
}
