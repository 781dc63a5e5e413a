/*
 * Runs the tool with its help and settings arguments on an in-memory host, then compares the
 * screen it drew with the expected text and colours, and the files with what was there before.
 * runKsweep takes a run from the argument to the exit code, while one test loads a run first and
 * calls ksweep::showSettings itself, so that it can put values in memory that no file supplied.
 * Rows and columns on the screen count from 1. The header fills rows 1 to 3, so what a screen has
 * to say starts in row 4.
 */
#include <gtest/gtest.h>

#include <string>

#include "ksweep/settings_screens.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;
namespace colour = common::colour;

namespace {

// Byte 0xC4 is the horizontal line of code page 437. The width of 32 is also that of the name
// column in the settings list.
const std::string rule(32, '\xC4');

void expectHeader(const testing_doubles::ScreenConsole &screen)
{
    EXPECT_EQ(screen.rowText(1), "");
    EXPECT_EQ(screen.rowText(2), "Kestle Maintenance Utility v2.0");
    // colourOf takes the first column, the row and a width. "Kestle Maintenance Utility " with its
    // last blank fills columns 1 to 27, so the version starts in column 28.
    EXPECT_EQ(screen.colourOf(1, 2, 27), colour::lightRed);
    EXPECT_EQ(screen.colourOf(28, 2, 4), colour::lightMagenta);
    EXPECT_EQ(screen.rowText(3), rule);
    EXPECT_EQ(screen.colourOf(1, 3, 32), colour::yellow);
}

} // namespace

TEST(ShowHelp, SlashHAndSlashQuestionMarkShowTheUsageAndTouchNoFile)
{
    // Either letter case will do, and "/Help" shows that more text after the H does no harm. Each
    // argument gets a host of its own, so clears and file names do not add up from one round to
    // the next.
    for (const char *argument : {"/H", "/h", "/?", "/Help"}) {
        TestHost t;
        t.files.put("main.dat", Door{}.mainDat());
        EXPECT_EQ(runKsweep(t, argument), 0) << argument;
        expectHeader(t.console);
        EXPECT_EQ(t.console.rowText(4), "KSWEEP20 /S     Show Current Settings") << argument;
        EXPECT_EQ(t.console.rowText(5), "KSWEEP20 /C     Configure Settings") << argument;
        EXPECT_EQ(t.console.rowText(6), "KSWEEP20        Run As Maintenance Event") << argument;
        // find counts from 0, hence 16 for column 17. Row 6 has no switch, but its text has to
        // line up with the rows above.
        EXPECT_EQ(t.console.row(4).find("Show"), 16u); // column 17
        EXPECT_EQ(t.console.row(6).find("Run"), 16u);
        for (int row = 4; row <= 6; ++row)
            EXPECT_EQ(t.console.colourOf(1, row, 30), colour::lightBlue) << argument;
        EXPECT_EQ(t.console.transcript.substr(t.console.transcript.size() - 2), "\n\n") << argument;
        EXPECT_EQ(t.console.rowText(7), "") << argument;
        // The usage has to be shown without loading anything: a load writes maint.dat and
        // main2.dat, as the last test here expects, and the list would then hold more than
        // main.dat.
        EXPECT_EQ(t.files.names(), std::vector<std::string>{"main.dat"}) << argument;
        EXPECT_EQ(t.console.clears, 1) << argument;
    }
}

TEST(ShowSettings, ListsTheAreasInUseWithTheirColumnsAndColours)
{
    // Areas 2, 3, 5 and 6 must appear in rows 4 to 7, with no gap for the slots between them. Area
    // 1 is left out under the name "offline", while area 6 is listed although its name is empty.
    Door door;
    door.area(1, "", "offline");
    door.area(2, "Night Owl", "Chat Corner", 4, "030596");
    door.area(3, "none", "Abandoned!", 7, "010196");
    door.area(5, "Word Smith", std::string(32, 'N'), 1, "020196");
    door.area(6, "Nobody", "", 1, "020296");
    // exempt counts from 0 and the areas from 1, so exempt[1] protects area 2 and exempt[6]
    // belongs to area 7, which was never set up.
    door.settings.exempt[1] = 1;
    door.settings.exempt[6] = 1; // a vacant slot is not listed, protected or not
    door.settings.inactiveDays = 0;
    door.settings.maxDays = 45;
    TestHost t;
    door.writeTo(t.files);
    std::string settings = door.settings.encode();
    // The protection bytes open the encoded settings, so byte 4 is area 5. Putting the file after
    // writeTo makes these bytes the ones the run loads.
    settings[4] = 2; // any value but 0 protects
    t.files.put("maint.dat", settings);

    EXPECT_EQ(runKsweep(t, "/S"), 0);
    const auto &screen = t.console;
    expectHeader(screen);
    EXPECT_EQ(screen.rowText(4), "Chat Corner" + std::string(21, ' ') + "  Created: 030596  Protected from deletion.");
    EXPECT_EQ(screen.rowText(5), "Abandoned!" + std::string(22, ' ') + "  Created: 010196");
    // The two blanks after the date are written; nothing follows them.
    EXPECT_TRUE(screen.cell(50, 5).written && screen.cell(51, 5).written);
    EXPECT_FALSE(screen.cell(52, 5).written);
    // A name of 32 characters fills its column and gets no padding. The two blanks before the date
    // still keep them apart.
    EXPECT_EQ(screen.rowText(6), std::string(32, 'N') + "  Created: 020196  Protected from deletion.");
    EXPECT_EQ(screen.rowText(7), std::string(32, ' ') + "  Created: 020296");
    EXPECT_EQ(screen.rowText(8), "");
    EXPECT_EQ(screen.rowText(9), "Inactive Days To Delete A Kestle: Disabled");
    EXPECT_EQ(screen.rowText(10), "Days (even if active) To Delete A Kestle: 45");
    EXPECT_EQ(screen.rowText(11), "");
    EXPECT_EQ(screen.cursorRow(), 12);

    for (int row = 4; row <= 7; ++row) {
        EXPECT_EQ(screen.colourOf(1, row, 32), colour::lightBlue) << row;
        // The red part is 19 wide: two blanks, "Created: " with six digits, and two blanks more.
        // It ends in column 51, and the protection text starts in column 52.
        EXPECT_EQ(screen.colourOf(33, row, 19), colour::lightRed) << row;
    }
    EXPECT_EQ(screen.colourOf(52, 4, 24), colour::white);
    EXPECT_EQ(screen.colourOf(1, 9, 34), colour::lightBlue);
    // The label with its last blank is 34 characters long, so the value starts in column 35. The
    // longer label below takes 42, which puts its value in column 43.
    EXPECT_EQ(screen.colourOf(35, 9, 8), colour::white);
    EXPECT_EQ(screen.colourOf(1, 10, 42), colour::lightBlue);
    EXPECT_EQ(screen.colourOf(43, 10, 2), colour::white);

    // A screen only: no file changes and no night.
    EXPECT_EQ(t.files.get("main.dat"), door.mainDat());
    // The byte 2 is still 2: showing the settings does not rewrite it as 1.
    EXPECT_EQ(t.files.get("maint.dat"), settings);
    EXPECT_EQ(t.files.get("main2.dat"), door.datesDat());
    EXPECT_FALSE(t.files.has("log.txt"));
}

TEST(ShowSettings, LongNamesAreCutAndLimitsShownAsNumbers)
{
    // Zero alone reads as "Disabled". Negative limits are shown as they are, down to the lowest
    // 16-bit value.
    const struct {
        std::int16_t days;
        const char *text;
    } limits[] = {{0, "Disabled"}, {1, "1"}, {365, "365"}, {-5, "-5"}, {-32768, "-32768"}};
    for (const auto &limit : limits) {
        LoadedRun loaded(Door{});
        // The name is 34 characters long and the column holds 32, so "TAIL" is cut to "TA". The
        // short date in the next line is shown without padding.
        loaded.areas.row(16).name = std::string(30, 'L') + "TAIL";
        loaded.areas.row(16).created = "0101";
        loaded.settings.inactiveDays = limit.days;
        loaded.settings.maxDays = limit.days;
        EXPECT_EQ(loaded.run([&] { ksweep::showSettings(loaded.t.console, loaded.areas, loaded.settings); }), 0);
        EXPECT_EQ(loaded.t.console.rowText(4), std::string(30, 'L') + "TA  Created: 0101");
        EXPECT_EQ(loaded.t.console.rowText(6), std::string("Inactive Days To Delete A Kestle: ") + limit.text);
        EXPECT_EQ(loaded.t.console.rowText(7), std::string("Days (even if active) To Delete A Kestle: ") + limit.text);
    }
}

TEST(ShowSettings, WithNothingListedOnlyTheLimitsShow)
{
    TestHost t; // no main.dat: every area reads offline
    EXPECT_EQ(runKsweep(t, "/s"), 0);
    // With no areas the list takes no rows, so the blank row that ends it is row 4 and the limits
    // move up to rows 5 and 6.
    EXPECT_EQ(t.console.rowText(4), "");
    EXPECT_EQ(t.console.rowText(5), "Inactive Days To Delete A Kestle: 30");
    EXPECT_EQ(t.console.rowText(6), "Days (even if active) To Delete A Kestle: Disabled");
    // The load before the screen writes the defaults and today's dates.
    EXPECT_TRUE(t.files.has("maint.dat"));
    EXPECT_TRUE(t.files.has("main2.dat"));
    EXPECT_FALSE(t.files.has("main.dat"));
}
