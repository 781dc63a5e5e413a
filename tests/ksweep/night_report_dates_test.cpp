/*
 * Checks two conversions to ISO text, a door's six-character date and a count of seconds since
 * 1970, against fixed expected results.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ksweep/night_report_dates.h"

using ksweep::isoDate;
using ksweep::isoUtcTime;

TEST(NightReportDates, ADoorsDateIsAnIsoDateOnlyWhereTheCalendarHasThatDay)
{
    // The order is month, day, two-digit year, and the century turns between 68 and 69: 123168 is
    // in 2068, 010169 in 1969.
    const struct {
        const char *door;
        std::optional<std::string> iso;
    } cases[] = {
        {"030596", "1996-03-05"},  {"022996", "1996-02-29"}, {"022995", std::nullopt}, {"123199", "1999-12-31"},
        {"010169", "1969-01-01"},  {"123168", "2068-12-31"}, {"010100", "2000-01-01"}, {"130196", std::nullopt},
        {"003196", std::nullopt},  {"043196", std::nullopt}, {"0305 6", std::nullopt}, {"03059", std::nullopt},
        {"0305966", std::nullopt}, {"", std::nullopt},       {"-30596", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isoDate(c.door), c.iso) << c.door;
}

TEST(NightReportDates, TheHostsSecondsAreUtcTimes)
{
    EXPECT_EQ(isoUtcTime(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(isoUtcTime(-1), "1969-12-31T23:59:59Z");
    // 951782400 is midnight on the leap day; 3723 seconds add 1 hour, 2 minutes and 3 seconds.
    EXPECT_EQ(isoUtcTime(951782400 + 3723), "2000-02-29T01:02:03Z");
    EXPECT_EQ(isoUtcTime(1766620800 + 86399), "2025-12-25T23:59:59Z");
}
