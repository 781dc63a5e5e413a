/*
 * Checks three text forms of the same DateTime, month first, with two-digit years and zero-padded
 * fields. The rows include midnight, the last minute of a day and the year 2000, whose two digits
 * are 00.
 */
#include <gtest/gtest.h>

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
