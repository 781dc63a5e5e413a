/*
 * Checks the texts made from a date and time, the reading of six-digit dates into ISO form, and
 * the setting that chooses the year window. The second test asks for the same text under both
 * windows, so a year outside the window is told apart from a text that is no date at all.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/dates.h"

using platform::DateTime;

TEST(Dates, CompactSlashAndStampTexts)
{
    const struct {
        DateTime when;
        const char *compact;
        const char *slash;
        const char *stamp;
    } cases[] = {
        {{1996, 3, 5, 14, 7}, "030596", "03/05/96", "03/05/96  14:07"},
        {{1997, 7, 9, 9, 5}, "070997", "07/09/97", "07/09/97  09:05"},
        {{1999, 12, 31, 0, 0}, "123199", "12/31/99", "12/31/99  00:00"},
        {{2000, 1, 1, 23, 59}, "010100", "01/01/00", "01/01/00  23:59"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(common::compactDate(c.when), c.compact);
        EXPECT_EQ(common::slashDate(c.when), c.slash);
        EXPECT_EQ(common::stampText(c.when), c.stamp);
    }
}

TEST(Dates, IsoFormsAreReadInTheWindowInForce)
{
    const platform::YearWindow door;
    const platform::YearWindow opened{1994, 2093};
    // 022928 is a day in the opened window alone, where 28 means the leap year 2028.
    const struct {
        const char *compact;
        std::optional<std::string> inDoor, inOpened;
    } cases[] = {
        {"030596", "1996-03-05", "1996-03-05"}, {"010100", std::nullopt, "2000-01-01"},
        {"123193", std::nullopt, "2093-12-31"}, {"022928", std::nullopt, "2028-02-29"},
        {"022927", std::nullopt, std::nullopt}, // no such day
        {"123199", "1999-12-31", "1999-12-31"}, {"1/5/96", std::nullopt, std::nullopt},
        {"03059", std::nullopt, std::nullopt},  {"", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(common::isoDate(c.compact, door), c.inDoor) << c.compact;
        EXPECT_EQ(common::isoDate(c.compact, opened), c.inOpened) << c.compact;
    }
}

TEST(Dates, YearWindowIsOneOfTwoValues)
{
    EXPECT_EQ(platform::readYearWindow(std::nullopt).window, platform::YearWindow{});
    EXPECT_EQ(platform::readYearWindow("").window, platform::YearWindow{});
    EXPECT_EQ(platform::readYearWindow("1994-1999").window, platform::YearWindow{});
    // The outer parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(platform::readYearWindow("1994-2093").window, (platform::YearWindow{1994, 2093}));
    for (const char *bad : {"1994-2000", "2093", "yes", "1994 - 2093", " 1994-2093", "1994-2093\n"}) {
        const auto read = platform::readYearWindow(bad);
        EXPECT_FALSE(read.window) << bad;
        // A search from the back that may start at position 0 only finds the prefix at the very
        // beginning, so 0 means "starts with".
        EXPECT_EQ(read.problem.rfind("KESTLE_YEARS='", 0), 0u) << bad;
    }
}
