/*
 * Checks the clock setting in three stages: reading its text, applying it to a host time, and
 * using it in the real POSIX clock. readClockSetting gives either a setting or a problem text, and
 * boardDateTime turns a setting, the host's time and the elapsed seconds into the board's time.
 * The first two stages run from tables with fixed times and so do not depend on when they run. The
 * last test reads the real clock and therefore leaves some room in its limits.
 */
#include "platform/clock_setting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/posix_clock.h"

namespace {

using platform::ClockSetting;
using platform::DateTime;
using Kind = ClockSetting::Kind;

ClockSetting back(Kind kind, std::int64_t count)
{
    ClockSetting setting;
    setting.kind = kind;
    setting.count = count;
    return setting;
}

ClockSetting startingAt(DateTime start)
{
    ClockSetting setting;
    setting.kind = Kind::startingAt;
    setting.start = start;
    return setting;
}

// Used in failure messages alone. The numbers are not padded, so 04:30 on 5 March 1996 reads
// "1996-3-5 4:30".
std::string shown(const DateTime &t)
{
    return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + " " +
           std::to_string(t.hour) + ":" + std::to_string(t.minute);
}

} // namespace

TEST(ClockSetting, GoodFormsAndUnsetOrEmptyForTheHostsClock)
{
    // An unset value and an empty one both give the default setting, which keeps the host's time.
    // Leading zeros are accepted, so "-028y" is 28 years, and the highest counts, 1000 years and
    // 366000 days, are still allowed.
    const struct {
        std::optional<std::string> value;
        ClockSetting setting;
    } cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {"-28y", back(Kind::yearsBack, 28)},
        {"-0y", back(Kind::yearsBack, 0)},
        {"-028y", back(Kind::yearsBack, 28)},
        {"-1000y", back(Kind::yearsBack, 1000)},
        {"-10227d", back(Kind::daysBack, 10227)},
        {"-366000d", back(Kind::daysBack, 366000)},
        {"@1996-03-05 04:30", startingAt({1996, 3, 5, 4, 30})},
        {"@1996-02-29 23:59", startingAt({1996, 2, 29, 23, 59})},
        {"@2000-02-29 00:00", startingAt({2000, 2, 29, 0, 0})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        const auto read = platform::readClockSetting(c.value);
        // ASSERT ends the test here, because the next line dereferences the setting.
        ASSERT_TRUE(read.setting) << read.problem;
        EXPECT_EQ(*read.setting, c.setting);
        EXPECT_EQ(read.problem, "");
    }
}

TEST(ClockSetting, AnyOtherValueIsRefusedWithTheValueAndWhy)
{
    const std::string forms = " is none of -Ny (years back), -Nd (days back) or @YYYY-MM-DD HH:MM (a starting instant)";
    // A value is refused for its form, for a count above the limit, or for a date or time that
    // does not exist. The form has to match exactly, down to blanks at either end and the letter
    // case of the unit. A line break in the value appears as '?', which keeps the message on one
    // line. The count of 23 digits does not fit in 64 bits and must still be reported as too
    // large, not wrap to some smaller number.
    const struct {
        std::string value;
        std::string problem;
    } cases[] = {
        {"-28", "KESTLE_CLOCK='-28'" + forms},
        {"28y", "KESTLE_CLOCK='28y'" + forms},
        {"+5d", "KESTLE_CLOCK='+5d'" + forms},
        {"-y", "KESTLE_CLOCK='-y'" + forms},
        {"-28Y", "KESTLE_CLOCK='-28Y'" + forms},
        {"-2 8y", "KESTLE_CLOCK='-2 8y'" + forms},
        {"-28y ", "KESTLE_CLOCK='-28y '" + forms},
        {" -28y", "KESTLE_CLOCK=' -28y'" + forms},
        {"-28y\n", "KESTLE_CLOCK='-28y?'" + forms},
        {"-10227", "KESTLE_CLOCK='-10227'" + forms},
        {"-1001y", "KESTLE_CLOCK='-1001y': at most 1000 years back"},
        {"-366001d", "KESTLE_CLOCK='-366001d': at most 366000 days back"},
        {"-99999999999999999999999d", "KESTLE_CLOCK='-99999999999999999999999d': at most 366000 days back"},
        {"@1996-03-05", "KESTLE_CLOCK='@1996-03-05'" + forms},
        {"@1996-03-05 04:30:00", "KESTLE_CLOCK='@1996-03-05 04:30:00'" + forms},
        {"@1996-03-05T04:30", "KESTLE_CLOCK='@1996-03-05T04:30'" + forms},
        {"@1996-3-5 4:30", "KESTLE_CLOCK='@1996-3-5 4:30'" + forms},
        {"@1996-03-05 04:30 ", "KESTLE_CLOCK='@1996-03-05 04:30 '" + forms},
        {"1996-03-05 04:30", "KESTLE_CLOCK='1996-03-05 04:30'" + forms},
        {"@1996-02-30 04:30", "KESTLE_CLOCK='@1996-02-30 04:30': no such date or time"},
        {"@1997-02-29 04:30", "KESTLE_CLOCK='@1997-02-29 04:30': no such date or time"},
        {"@1996-13-01 04:30", "KESTLE_CLOCK='@1996-13-01 04:30': no such date or time"},
        {"@1996-00-10 04:30", "KESTLE_CLOCK='@1996-00-10 04:30': no such date or time"},
        {"@1996-03-00 04:30", "KESTLE_CLOCK='@1996-03-00 04:30': no such date or time"},
        {"@1996-03-05 24:00", "KESTLE_CLOCK='@1996-03-05 24:00': no such date or time"},
        {"@1996-03-05 04:60", "KESTLE_CLOCK='@1996-03-05 04:60': no such date or time"},
        {"@0000-03-05 04:30", "KESTLE_CLOCK='@0000-03-05 04:30': no such date or time"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const auto read = platform::readClockSetting(c.value);
        EXPECT_FALSE(read.setting);
        EXPECT_EQ(read.problem, c.problem);
    }
}

TEST(ClockSetting, ShiftsKeepTheTimeOfDayAndAStartRunsOn)
{
    const DateTime christmas{2026, 12, 25, 6, 41};
    // The elapsed seconds count for a starting instant alone; the first case passes 99 of them and
    // the time stays as it is. Going back 10227 days lands on the same date as 28 years, since 28
    // * 365 + 7 leap days is 10227. A start moves on in whole minutes: 59 seconds leave 04:30, 60
    // make it 04:31, and 3 * 86400 are three days.
    const struct {
        ClockSetting setting;
        DateTime host;
        std::int64_t elapsed;
        DateTime board;
    } cases[] = {
        {{}, christmas, 99, christmas},
        {back(Kind::yearsBack, 28), christmas, 0, {1998, 12, 25, 6, 41}},
        {back(Kind::yearsBack, 0), christmas, 0, christmas},
        // 28 years keep the weekday and every 29 February.
        {back(Kind::yearsBack, 28), {2024, 2, 29, 23, 59}, 0, {1996, 2, 29, 23, 59}},
        // A year without one: the 28th, the date stays in its month.
        {back(Kind::yearsBack, 30), {2024, 2, 29, 12, 0}, 0, {1994, 2, 28, 12, 0}},
        {back(Kind::yearsBack, 30), {2024, 3, 1, 0, 0}, 0, {1994, 3, 1, 0, 0}},
        {back(Kind::daysBack, 10227), christmas, 0, {1998, 12, 25, 6, 41}},
        {back(Kind::daysBack, 1), {2026, 3, 1, 0, 5}, 0, {2026, 2, 28, 0, 5}},
        {back(Kind::daysBack, 1), {2024, 3, 1, 0, 5}, 0, {2024, 2, 29, 0, 5}},
        {back(Kind::daysBack, 365), {2026, 1, 1, 8, 0}, 0, {2025, 1, 1, 8, 0}},
        {back(Kind::daysBack, 366000), christmas, 0, {1024, 11, 28, 6, 41}},
        {startingAt({1996, 3, 5, 4, 30}), christmas, 0, {1996, 3, 5, 4, 30}},
        {startingAt({1996, 3, 5, 4, 30}), christmas, 59, {1996, 3, 5, 4, 30}},
        {startingAt({1996, 3, 5, 4, 30}), christmas, 60, {1996, 3, 5, 4, 31}},
        {startingAt({1996, 2, 28, 23, 59}), christmas, 60, {1996, 2, 29, 0, 0}},
        {startingAt({1999, 12, 31, 23, 59}), christmas, 120, {2000, 1, 1, 0, 1}},
        {startingAt({1996, 3, 5, 4, 30}), christmas, 3 * 86400, {1996, 3, 8, 4, 30}},
        // A host clock set back stops the board's instead of running it back.
        {startingAt({1996, 3, 5, 4, 30}), christmas, -3600, {1996, 3, 5, 4, 30}},
    };
    for (const auto &c : cases) {
        const DateTime board = platform::boardDateTime(c.setting, c.host, c.elapsed);
        // The times are compared inside EXPECT_TRUE so that the message can spell them out with
        // shown.
        EXPECT_TRUE(board == c.board) << shown(c.host) << " +" << c.elapsed << "s: " << shown(board);
    }
}

TEST(ClockSetting, ThePosixClockShiftsItsDateButNotTheHostsSeconds)
{
    platform::PosixClock host;
    // The start is the time at which this clock is made, so now() has to be read soon afterwards.
    platform::PosixClock start(startingAt({1996, 3, 5, 4, 30}));
    EXPECT_FALSE(host.isSet());
    EXPECT_TRUE(start.isSet());
    const DateTime now = start.now();
    EXPECT_EQ(now.year, 1996);
    EXPECT_EQ(now.month, 3);
    EXPECT_EQ(now.day, 5);
    EXPECT_EQ(now.hour, 4);
    // The minute may turn between making the clock and reading it, so 31 passes as well as 30.
    EXPECT_LE(now.minute, 31);
    // These are two separate readings of the host's time, so they may differ a little.
    EXPECT_NEAR(static_cast<double>(start.systemSeconds()), static_cast<double>(host.systemSeconds()), 5.0);
    EXPECT_GT(start.systemSeconds(), 1700000000); // the host's own time, not 1996's
}
