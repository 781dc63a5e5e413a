#include <gtest/gtest.h>

#include "ksweep/day_count.h"
#include "tests/doubles/test_host.h"

using ksweep::countDays;

TEST(CountDays, WalksTheCalendarWithoutLeapYears)
{
    const struct {
        const char *start;
        const char *end;
        int days;
    } cases[] = {
        {"030596", "030596", 0},
        {"453196", "453196", 0}, // read the same: no step, whatever the month
        {"123195", "010196", 1},
        {"010194", "123199", 2189},
        {"022896", "030196", 1},
        {"022996", "030196", 1}, // 29 February reads as the 28th
        {"022796", "022996", 1},
        {"030196", "030196xx", 0}, // only six characters count
        {"030096", "030196", 1},   // day 00 steps to the 1st
        {"014596", "020196", 1},   // a day beyond its month steps to the next 1st
        {"020196", "030196", 28},
        {"010195", "010196", 365},
        {"010196", "010197", 365},
        {"120599", "123199", 26},
        // Invalid: -1.
        {"010296", "010196", -1}, // end before start
        {"010100", "010196", -1},
        {"010196", "010100", -1},
        {"010193", "010196", -1},
        {"010196", "123193", -1},
        {"010196", "1/5/96", -1}, // never met: the walk leaves year 99
        {"010196", "023096", -1},
        {"0305", "030596", -1},
        {"", "030596", -1},
        {"03/05/", "030596", -1},
        {"123199", "010100", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(countDays(c.start, c.end), c.days) << c.start << " to " << c.end;
}

TEST(CountDays, WorstCaseWalkEndsAfterSixYears)
{
    // 2,190 steps from 1 January 94 reach year 100 and give -1.
    EXPECT_EQ(countDays("010194", "999999"), -1);
    EXPECT_EQ(countDays("000094", "999999"), -1);
}

TEST(CountDays, MonthsWithoutALengthStillEnd)
{
    // A month outside 1 to 12 is carried on to month 1 of a year.
    EXPECT_EQ(countDays("130196", "010297"), 1);
    EXPECT_EQ(countDays("000196", "010196"), 31);
    for (const char *start : {"990196", "-10196", "00-196", "$F0196", "131399"})
        EXPECT_LE(countDays(start, "1/1/99"), -1) << start;
}

TEST(TodayDates, FromTheClock)
{
    testing_doubles::FixedClock clock;
    clock.time = {1997, 7, 9, 9, 5};
    EXPECT_EQ(ksweep::todaySlashDate(clock), "07/09/97");
    EXPECT_EQ(ksweep::todayCompactDate(clock), "070997");
    clock.time = {2000, 1, 1, 0, 0};
    EXPECT_EQ(ksweep::todaySlashDate(clock), "01/01/00");
    EXPECT_EQ(ksweep::todayCompactDate(clock), "010100");
}
