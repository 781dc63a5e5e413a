/*
 * Feeds key codes to ksweep::inputLine through the keyboard double and checks the answer, the echo
 * on the console and the way the program ends. The tests go through typeInto or call runProgram
 * themselves, because inputLine does not return when the keys run out: it ends the program, and
 * runProgram turns that into a status.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_end.h"
#include "ksweep/input_line.h"
#include "tests/doubles/test_host.h"

using testing_doubles::TestHost;

namespace {

// The answer is filled only when inputLine returns; if the program ends first it stays empty.
struct Typed {
    int status = 0;
    std::string answer;
};

// The host belongs to the caller, who can look at the screen and the unread keys afterwards.
Typed typeInto(TestHost &t, const std::vector<int> &keys, std::int16_t maxLength)
{
    t.keyboard.keys.assign(keys.begin(), keys.end());
    Typed out;
    out.status =
        testing_doubles::runProgram(t.host, [&] { out.answer = ksweep::inputLine(t.console, t.keyboard, maxLength); });
    return out;
}

// Takes its own copy of the keys, so the Enter code 13 can be added to a temporary.
std::vector<int> withEnter(std::vector<int> keys)
{
    keys.push_back(13);
    return keys;
}

} // namespace

TEST(InputLine, KeyTable)
{
    const struct {
        const char *what;
        std::vector<int> keys;
        // A key beyond the limit is neither kept nor echoed, but a backspace makes room again:
        // with limit 3, the keys 1 2 3 backspace 4 give 124. Whatever the limit, the answer stops
        // at 80 characters.
        std::int16_t maxLength;
        std::string answer;
        std::string shown; // the console transcript: "\b" a backspace, "\n" the line end
    } cases[] = {
        {"digits", {'3', '0', 13}, 3, "30", "30\n"},
        {"Enter alone", {13}, 3, "", "\n"},
        {"a fourth character", {'1', '2', '3', '4', 13}, 3, "123", "123\n"},
        {"backspace replaces the last", {'1', '2', 8, '5', 13}, 3, "15", "12\b5\n"},
        {"backspace at the limit", {'1', '2', '3', 8, '4', 13}, 3, "124", "123\b4\n"},
        {"backspace on empty", {8, 8, '7', 13}, 3, "7", "7\n"},
        {"backspace past the start", {'1', 8, 8, '2', 13}, 3, "2", "1\b2\n"},
        {"ignored codes", {0, 7, 9, 10, 12, 27, 28, 29, 30, 31, '9', 13}, 3, "9", "9\n"},
        {"ignored at the limit too", {'1', '2', '3', 'x', 0, 27, 13}, 3, "123", "123\n"},
        {"other codes are kept",
         {1, 6, 11, 14, 26, 32, 127, 128, 196, 255, 13},
         80,
         "\x01\x06\x0B\x0E\x1A \x7F\x80\xC4\xFF",
         "\x01\x06\x0B\x0E\x1A \x7F\x80\xC4\xFF\n"},
        {"blank and minus count", {' ', '-', '5', '6', 13}, 3, " -5", " -5\n"},
        {"no room at all", {'1', 8, 13}, 0, "", "\n"},
        {"beyond the answer's capacity", withEnter(std::vector<int>(90, 'a')), 200, std::string(80, 'a'),
         std::string(80, 'a') + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestHost t;
        const Typed typed = typeInto(t, c.keys, c.maxLength);
        EXPECT_EQ(typed.status, 0);
        EXPECT_EQ(typed.answer, c.answer);
        EXPECT_EQ(t.console.transcript, c.shown);
    }
}

TEST(InputLine, StopsAtEnterAndSetsNoColour)
{
    TestHost t;
    t.console.setColour(15);
    const Typed typed = typeInto(t, {'4', '2', 13, '7', 13}, 3);
    EXPECT_EQ(typed.answer, "42");
    // Five keys were queued and three were used, the first Enter included.
    EXPECT_EQ(t.keyboard.keys.size(), 2u); // the next answer's keys stay unread
    EXPECT_EQ(t.console.colour(), 15);
    EXPECT_EQ(t.console.colourOf(1, 1, 2), 15);
    EXPECT_EQ(t.console.cursorRow(), 2);
    EXPECT_EQ(t.console.cursorColumn(), 1);
}

TEST(InputLine, BackspaceMovesTheCursorWithoutErasing)
{
    TestHost t;
    // No Enter follows, so the input ends with the cursor where the backspace left it: two echoes
    // take it from column 1 to 3, the backspace to 2.
    typeInto(t, {'1', '2', 8}, 3);
    EXPECT_EQ(t.console.rowText(1), "12");
    EXPECT_EQ(t.console.cursorColumn(), 2);
}

TEST(InputLine, EndOfInputEndsTheProgram)
{
    TestHost t;
    t.keyboard.type("12");
    const int status = testing_doubles::runProgram(t.host, [&] {
        ksweep::inputLine(t.console, t.keyboard, 3);
        // Reached only if inputLine returns, which it must not do without an Enter.
        ADD_FAILURE() << "inputLine returned at the end of input";
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(t.console.transcript, "12");
    EXPECT_TRUE(t.console.finished);
    EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSWEEP20: input ended; settings not saved"});
}
