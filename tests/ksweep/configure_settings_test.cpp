/*
 * Plays the settings dialogue with typed keys and checks the drawn screens, their colours and the
 * maint.dat that results. A test builds a Dialogue, names the areas it wants offered, and calls
 * answer() or finish(), which run the questions and then the save as one program. The dialogue
 * asks for two limits, then goes through the listed areas one key at a time. If the keys run out
 * at any question the run ends with status 1 and the save is not reached.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/program_end.h"
#include "common/records.h"
#include "ksweep/area_table.h"
#include "ksweep/configure_settings.h"
#include "tests/doubles/test_host.h"

using common::MaintSettings;
using testing_doubles::Op;
using testing_doubles::TestHost;

namespace {

// Text-mode colour numbers, in the form the console double's colourOf gives them back.
constexpr int lightBlue = 9;
constexpr int lightRed = 12;
constexpr int white = 15;

const std::string endedLine = "KSWEEP20: input ended; settings not saved";

// A loaded run whose sixteen areas are all "offline" unless a test names
// some, over a maint.dat holding `before`.
struct Dialogue {
    TestHost t;
    ksweep::AreaTable areas;
    MaintSettings before;

    Dialogue()
    {
        for (auto &row : areas.rows) {
            row.name = "offline";
            row.created = "030596";
        }
        // These values differ from what the tests answer, above all the flags, which are all 1. An
        // untouched file can therefore be told from a saved one.
        before.inactiveDays = 30;
        before.maxDays = 0;
        before.exempt.fill(1);
        t.files.put("maint.dat", before.encode());
    }

    // A name other than "offline" is what gets an area offered on the protection screen. The owner
    // is filled in as well, so the row looks like one in use.
    void name(int area, const std::string &text)
    {
        areas.row(area).name = text;
        areas.row(area).owner = "Sysop " + std::to_string(area);
    }

    int answer(std::string_view keys)
    {
        t.keyboard.type(keys);
        return finish();
    }

    // Kept apart from answer() so that a test can queue special keys itself before the run starts.
    int finish()
    {
        // The dialogue, then the save that /C makes of its answers.
        return testing_doubles::runProgram(t.host, [&] {
            // The dialogue is evaluated as an argument, so it must return before saveSettings
            // starts. When input ends, it leaves through runProgram and maint.dat is not touched.
            ksweep::saveSettings(t.host, ksweep::configureSettings(t.console, t.keyboard, areas, before));
        });
    }

    MaintSettings saved() const { return MaintSettings::decode(*t.files.get("maint.dat")); }
};

} // namespace

TEST(ConfigureSettings, LimitAnswers)
{
    const struct {
        // A limit runs from 0 to 365, and 366 or a negative number draws the question again. Text
        // that is no number, such as "abc" or "1 2", is taken as 0. The field holds three
        // characters, so "1234" gives 123, and a backspace in an empty field does nothing, so "9",
        // two backspaces and "14" give 14.
        const char *keys; // the answers to the first question, up to one that is taken
        std::int16_t days;
        int screens; // how often the first screen was drawn
    } cases[] = {
        {"365\n", 365, 1},      {"366\n45\n", 45, 2}, {"999\n45\n", 45, 2}, {"-5\n45\n", 45, 2},
        {"-1\n366\n7\n", 7, 3}, {"abc\n", 0, 1},      {"\n", 0, 1},         {" 12\n", 12, 1},
        {"1 2\n", 0, 1},        {"0\n", 0, 1},        {"1234\n", 123, 1},   {"9\b\b14\n", 14, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        Dialogue d;
        // The added "0" answers the second question.
        EXPECT_EQ(d.answer(std::string(c.keys) + "0\n"), 0);
        EXPECT_EQ(d.saved().inactiveDays, c.days);
        EXPECT_EQ(d.saved().maxDays, 0);
        // The second question clears the screen once more. For "-1", "366", "7" that makes 3 + 1 =
        // 4 clears.
        EXPECT_EQ(d.t.console.clears, c.screens + 1);
    }
}

TEST(ConfigureSettings, SecondLimitIsAskedAgainToo)
{
    Dialogue d;
    EXPECT_EQ(d.answer("10\n400\n-5\n90\n"), 0);
    EXPECT_EQ(d.saved().inactiveDays, 10);
    EXPECT_EQ(d.saved().maxDays, 90);
    // One clear for the first question and three for the second, which refuses 400 and -5 before
    // it takes 90.
    EXPECT_EQ(d.t.console.clears, 4);
}

TEST(ConfigureSettings, FirstQuestionScreen)
{
    Dialogue d;
    EXPECT_EQ(d.answer("500\n30"), 1); // asked again, then input ends mid-answer
    EXPECT_EQ(d.t.console.clears, 2);
    const auto &screen = d.t.console;
    EXPECT_EQ(screen.rowText(2), "Kestle Maintenance Utility v2.0");
    EXPECT_EQ(screen.rowText(4), "Enter 0 to disable any function...");
    EXPECT_EQ(screen.rowText(5), "");
    const std::string question = "A kestle's number of inactive days before being deleted? ";
    EXPECT_EQ(screen.rowText(6), question + "30");
    // colourOf takes a column, a row and a width. The hint is 34 characters long, so the whole of
    // it is checked.
    EXPECT_EQ(screen.colourOf(1, 4, 34), lightBlue);
    EXPECT_EQ(screen.colourOf(1, 6, static_cast<int>(question.size())), lightBlue);
    EXPECT_EQ(screen.colourOf(static_cast<int>(question.size()) + 1, 6, 2), white);
}

TEST(ConfigureSettings, SecondQuestionScreenHasNoHint)
{
    Dialogue d;
    EXPECT_EQ(d.answer("30\n45"), 1);
    const auto &screen = d.t.console;
    const std::string question = "Days Before Deleting A Kestle (even if it is Active!)? ";
    EXPECT_EQ(screen.rowText(4), question + "45");
    EXPECT_EQ(screen.rowText(5), "");
    EXPECT_EQ(screen.colourOf(1, 4, static_cast<int>(question.size())), lightBlue);
    EXPECT_EQ(screen.colourOf(static_cast<int>(question.size()) + 1, 4, 2), white);
}

TEST(ConfigureSettings, NoListedAreaMeansNoProtectionScreen)
{
    Dialogue d;
    // The fifteen other slots are "offline", so no area is left to offer.
    d.name(3, std::string(1, '\xFF')); // a slot never used
    EXPECT_EQ(d.answer("60\n90\n"), 0);
    EXPECT_EQ(d.t.console.clears, 2);
    EXPECT_TRUE(d.t.console.transcript.ends_with("Active!)? 90\nSaving...\n")) << d.t.console.transcript;
    // The flags in the old file were all 1. They are not carried over when no protection screen is
    // shown.
    MaintSettings expected;
    expected.inactiveDays = 60;
    expected.maxDays = 90;
    EXPECT_EQ(d.t.files.get("maint.dat"), expected.encode()); // every flag saved as 0
    EXPECT_EQ(d.t.console.rowText(5), "Saving...");
    EXPECT_EQ(d.t.console.colourOf(1, 5, 9), white);
    EXPECT_TRUE(d.t.console.errors.empty());
    EXPECT_GE(d.t.signals.sections, 1);
}

TEST(ConfigureSettings, ProtectionAnswers)
{
    Dialogue d;
    // Area by area: y, Y, n, N, Enter, and keys that do not count before a y.
    const std::vector<std::pair<int, std::string>> offered = {{1, "Chat Corner"}, {2, "Games"},  {4, "Abandoned!"},
                                                              {7, "Music"},       {9, "Movies"}, {16, "Last"}};
    for (const auto &[area, name] : offered)
        d.name(area, name);
    // The first five keys settle areas 1, 2, 4, 7 and 9, with Enter counting as no. Area 16 then
    // ignores the digit, space, Escape, backspace, q and the cursor key, and waits for the final
    // y.
    d.t.keyboard.type("30\n0\nyYnN\n5 \x1B\bq");
    d.t.keyboard.keys.push_back(0); // a cursor key
    d.t.keyboard.type("y");
    EXPECT_EQ(d.finish(), 0);
    const MaintSettings saved = d.saved();
    const std::vector<int> protectedAreas = {1, 2, 16};
    for (int area = 1; area <= 16; ++area)
        EXPECT_EQ(saved.exempt[static_cast<std::size_t>(area - 1)],
                  std::count(protectedAreas.begin(), protectedAreas.end(), area) ? 1 : 0)
            << "area " << area;
    // Two limit screens and one protection screen, which all six areas share.
    EXPECT_EQ(d.t.console.clears, 3);

    const auto &screen = d.t.console;
    const char *shown[] = {"Chat Corner", "Games", "Abandoned!", "Music", "Movies", "Last"};
    const bool yes[] = {true, true, false, false, false, true};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(shown[i]);
        std::string expected = shown[i];
        // The name fills 36 columns and the prompt 9, so the verdict starts in column 46.
        expected.resize(36, ' ');
        expected += "  (y/N)  ";
        if (yes[i])
            expected += "Protected from deletion.";
        EXPECT_EQ(screen.rowText(7 + i), expected.substr(0, expected.find_last_not_of(' ') + 1));
    }
    // Six areas take rows 7 to 12.
    EXPECT_EQ(screen.rowText(13), "Saving...");
}

TEST(ConfigureSettings, ProtectionScreenColumnsAndColours)
{
    Dialogue d;
    const std::string longest(36, 'L');
    d.name(2, longest);
    d.name(5, "");                       // an empty name is an ordinary name
    d.name(6, "Offline");                // only the exact sentinel is out of service
    // Three areas are offered but only two keys are typed, so the cursor is left waiting on row 9,
    // the third area's row.
    EXPECT_EQ(d.answer("30\n0\nyn"), 1); // input ends at the last question
    const auto &screen = d.t.console;
    EXPECT_EQ(screen.rowText(4), "Now you have the option of protecting an area from deletion.");
    EXPECT_EQ(screen.rowText(5), "Press Y to make an area Exempt from checking by the maintenance utility.");
    EXPECT_EQ(screen.colourOf(1, 4, 60), lightBlue);
    EXPECT_EQ(screen.colourOf(1, 5, 6), lightBlue);
    // Only the Y and the space after it are white within the 72-character line: 6 + 2 + 64.
    EXPECT_EQ(screen.colourOf(7, 5, 2), white);
    EXPECT_EQ(screen.colourOf(9, 5, 64), lightBlue);
    EXPECT_EQ(screen.rowText(6), "");

    // 36 columns of name, 9 of prompt and 24 of verdict make 69.
    EXPECT_EQ(screen.row(7).substr(0, 69), longest + "  (y/N)  Protected from deletion.");
    EXPECT_EQ(screen.row(8).substr(0, 45), std::string(36, ' ') + "  (y/N)  ");
    EXPECT_EQ(screen.row(9).substr(0, 45), "Offline" + std::string(29, ' ') + "  (y/N)  ");
    for (int row = 7; row <= 9; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(screen.colourOf(1, row, 36), lightRed);
        EXPECT_EQ(screen.colourOf(37, row, 9), lightBlue);
    }
    EXPECT_EQ(screen.colourOf(46, 7, 24), white);
    EXPECT_EQ(screen.colour(), white); // keys are read in white
    EXPECT_EQ(screen.cursorRow(), 9);
    EXPECT_EQ(screen.cursorColumn(), 46);
}

TEST(ConfigureSettings, EndOfInputSavesNothing)
{
    // Input ends before the first answer, in the middle of it, at the first area, and between two
    // areas. Answers already given are dropped in each case.
    for (const char *keys : {"", "30", "30\n90\n", "30\n90\ny"}) {
        SCOPED_TRACE(keys);
        Dialogue d;
        d.name(1, "Chat Corner");
        d.name(2, "Games");
        EXPECT_EQ(d.answer(keys), 1);
        EXPECT_EQ(d.t.files.get("maint.dat"), d.before.encode());
        EXPECT_EQ(d.t.console.errors, std::vector<std::string>{endedLine});
        EXPECT_EQ(d.t.console.transcript.find("Saving..."), std::string::npos);
        EXPECT_TRUE(d.t.console.finished);
    }
}

TEST(ConfigureSettings, FailedSaveEndsWithStatusOneAfterSaving)
{
    Dialogue d;
    d.t.files.failOn(Op::write, "maint.dat");
    EXPECT_EQ(d.answer("45\n0\n"), 1);
    // The notice is drawn before the write is tried, so it stays on the screen although the save
    // failed.
    EXPECT_EQ(d.t.console.rowText(5), "Saving...");
    EXPECT_EQ(d.t.console.errors, std::vector<std::string>{"KSWEEP20: cannot write maint.dat: Input/output error"});
    EXPECT_EQ(d.t.files.get("maint.dat"), d.before.encode());
}
