// The console as a cron job or a pipe sees it: plain lines, no escapes.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/posix_redirected_console.h"
#include "tests/platform/pipe.h"

namespace {

using platform::RedirectedConsole;
using platform_tests::Pipe;

// Runs one screen on a fresh console and returns what reached standard output. It calls finish
// before draining, so an unfinished last line is included and gets its line end, which is why
// expected texts below end in a newline even where the screen never ended its line. What goes to
// the error pipe is dropped.
std::string outputOf(const std::function<void(RedirectedConsole &)> &screen)
{
    Pipe out;
    Pipe err;
    RedirectedConsole console(out.writeEnd(), err.writeEnd());
    screen(console);
    console.finish();
    return out.drain();
}

// The label is 24 columns wide, so column 25 is the first one after it. Each number overwrites the
// previous one in the pending line, and 10 to 15 cover the single digits completely. Nothing is
// written out until the move to row 8, which ends row 4 and adds empty lines for rows 5 to 7.
TEST(RedirectedConsole, CounterRewrittenInPlaceShowsOnceWithItsLastValue)
{
    const std::string text = outputOf([](RedirectedConsole &c) {
        c.clearScreen();
        c.setColour(9);
        c.moveTo(1, 4);
        c.write("        User Records... ");
        for (int i = 1; i <= 15; ++i) {
            c.moveTo(25, 4);
            c.setColour(15);
            c.write(std::to_string(i));
        }
        c.moveTo(1, 8);
        c.write("        Finished.");
    });
    EXPECT_EQ(text, "\n\n\n        User Records... 15\n\n\n\n        Finished.\n");
}

TEST(RedirectedConsole, NeverWritesAnEscapeOrAControlByte)
{
    std::string everyByte;
    // An int counter, since a char could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        everyByte += static_cast<char>(b);
    const std::string text = outputOf([&](RedirectedConsole &c) {
        for (int colour = 0; colour < 16; ++colour)
            c.setColour(colour);
        c.clearScreen();
        c.write(everyByte);
        c.backspace();
        c.moveTo(3, 2);
        c.write("\x1b[2J\r\t");
        c.lineEnd();
        c.clearScreen();
    });
    // Without this, an empty output would pass the loop below with nothing checked.
    ASSERT_FALSE(text.empty());
    // Taken as unsigned char so that UTF-8 bytes from 128 up do not turn negative where char is
    // signed and fail the comparison with 32.
    for (unsigned char byte : text)
        EXPECT_TRUE(byte == '\n' || (byte >= 32 && byte != 127)) << static_cast<int>(byte);
}

TEST(RedirectedConsole, TranslatesCodePage437ToUtf8)
{
    // The length is given because the text holds a zero byte, which would otherwise end it early;
    // that byte comes out as a blank. 0xE9 tells the code page from Latin-1: it must become a
    // theta, not an accented e.
    const std::string text =
        outputOf([](RedirectedConsole &c) { c.write(std::string("\xC4\xC4 \x01\x1B\x7F|\x00|\x82t\xE9", 12)); });
    EXPECT_EQ(text, "\u2500\u2500 \u263A\u2190\u2302| |\u00E9t\u0398\n");
}

TEST(RedirectedConsole, LineBufferAndRowCounting)
{
    struct Case {
        const char *what;
        std::function<void(RedirectedConsole &)> screen;
        std::string expected;
    };
    const Case cases[] = {
        {"a move within the row overwrites columns",
         [](RedirectedConsole &c) {
             // Columns count from 1, so column 9 is the blank after the eight letters of the first
             // word.
             c.write("Removing Area 1");
             c.moveTo(9, 1);
             c.write("X");
         },
         "RemovingXArea 1\n"},
        {"blanks fill a gap", [](RedirectedConsole &c) { c.moveTo(5, 1), c.write("x"); }, "    x\n"},
        {"a later row ends the line and writes empty lines down to it",
         [](RedirectedConsole &c) {
             c.write("one");
             c.moveTo(2, 3);
             c.write("three");
         },
         "one\n\n three\n"},
        {"an earlier row writes out the unfinished line",
         [](RedirectedConsole &c) {
             c.moveTo(1, 5);
             c.write("five");
             // Going up cannot change lines already written, so "five" is ended and counting
             // resumes at row 2; row 3 then follows with no empty line between.
             c.moveTo(1, 2);
             c.write("two");
             c.moveTo(1, 3);
             c.write("three");
         },
         "\n\n\n\nfive\ntwo\nthree\n"},
        {"a clear writes out the line and restarts the rows",
         [](RedirectedConsole &c) {
             c.moveTo(1, 3);
             c.write("before");
             c.clearScreen();
             // Rows start again at 1 after the clear, so row 2 costs one empty line.
             c.moveTo(1, 2);
             c.write("after");
         },
         "\n\nbefore\n\nafter\n"},
        {"a clear on an empty line writes nothing", [](RedirectedConsole &c) { c.clearScreen(), c.clearScreen(); }, ""},
        {"backspace moves left without erasing",
         [](RedirectedConsole &c) {
             // Two steps back from column 4 reach column 2, where X replaces b. Of the three
             // closing steps, the last finds no column left and must not disturb the line.
             c.write("abc");
             c.backspace();
             c.backspace();
             c.write("X");
             c.backspace();
             c.backspace();
             c.backspace();
         },
         "aXc\n"},
        {"trailing blanks are kept", [](RedirectedConsole &c) { c.write("  (y/N)  "), c.lineEnd(); }, "  (y/N)  \n"},
        {"nothing wraps at 80 columns", [](RedirectedConsole &c) { c.write(std::string(100, '-')); },
         std::string(100, '-') + "\n"},
        {"line ends count rows",
         [](RedirectedConsole &c) {
             c.lineEnd();
             c.write("row 2");
             c.lineEnd();
             // Two line ends have already brought the console to row 3, so just one empty line is
             // due.
             c.moveTo(1, 4);
             c.write("row 4");
         },
         "\nrow 2\n\nrow 4\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(outputOf(c.screen), c.expected) << c.what;
}

TEST(RedirectedConsole, FlushWritesOnlyCompletedLines)
{
    Pipe out;
    Pipe err;
    RedirectedConsole console(out.writeEnd(), err.writeEnd());
    console.write("Kestle Maintenance Utility v2.0");
    console.lineEnd();
    console.write("        User Records... 1");
    console.flush();
    EXPECT_EQ(out.available(), "Kestle Maintenance Utility v2.0\n");
    console.finish();
    // A second finish must add nothing, not even another line end.
    console.finish();
    EXPECT_EQ(out.available(), "        User Records... 1\n");
}

TEST(RedirectedConsole, ErrorLinesGoToTheirOwnDescriptor)
{
    Pipe out;
    Pipe err;
    RedirectedConsole console(out.writeEnd(), err.writeEnd());
    console.write("unfinished");
    console.writeError("KSWEEP20: input ended; settings not saved", platform::Severity::error);
    EXPECT_EQ(err.drain(), "KSWEEP20: input ended; settings not saved\n");
    // An error line does not push out the unfinished output line, which stays pending.
    EXPECT_EQ(out.available(), "");
}

// Under systemd, standard error is the journal's stream, named by
// JOURNAL_STREAM: each line carries its level there, so that journalctl -p
// warning shows the warnings and the reasons. Any other standard error (a
// shell's redirection under the unit, a terminal, a file) gets none.
TEST(RedirectedConsole, ErrorLinesCarryTheJournalsLevelOnlyOnItsStream)
{
    struct Case {
        const char *what;
        bool named;
        const char *expected;
    };
    const Case cases[] = {
        {"the journal's stream", true, "<4>KSWEEP20: a warning\n<3>KSWEEP20: the reason\n<5>KSWEEP20: waiting\n"},
        {"another stream", false, "KSWEEP20: a warning\nKSWEEP20: the reason\nKSWEEP20: waiting\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pipe out;
        Pipe err;
        Pipe other;
        struct stat stream {};
        ASSERT_EQ(fstat(c.named ? err.writeEnd() : other.writeEnd(), &stream), 0);
        // The variable holds the stream's device and inode numbers in decimal, joined by a colon.
        // In the second case it is set but names another pipe, so its mere presence must not bring
        // the prefixes.
        const std::string named = std::to_string(stream.st_dev) + ":" + std::to_string(stream.st_ino);
        ASSERT_EQ(setenv("JOURNAL_STREAM", named.c_str(), 1), 0);
        RedirectedConsole console(out.writeEnd(), err.writeEnd());
        // Cleared at once so that it does not reach later tests; the console therefore has to
        // settle the question while it is constructed.
        unsetenv("JOURNAL_STREAM");
        console.writeError("KSWEEP20: a warning", platform::Severity::warning);
        console.writeError("KSWEEP20: the reason", platform::Severity::error);
        console.writeError("KSWEEP20: waiting", platform::Severity::notice);
        EXPECT_EQ(err.drain(), c.expected);
    }
}

// A path is UTF-8 already: shown as it is, a column a character, its
// control bytes escaped; on standard error, a line is UTF-8 too.
TEST(RedirectedConsole, APathGoesThroughAsUtf8)
{
    Pipe out;
    Pipe err;
    RedirectedConsole console(out.writeEnd(), err.writeEnd());
    // Plain write takes code page 437, so 0x82 becomes an accented e, while writeUtf8 below takes
    // its bytes as UTF-8.
    console.write("Dry run in \x82 ");
    console.writeUtf8("/srv/k\xc3\xa9stle\x1b[2J");
    console.write(":");
    // The path starts at column 14, which puts its two-byte letter in column 20 alone; the two
    // characters written next replace that letter and the s, and the rest of the line stays.
    console.moveTo(20, 1); // over the path's "\xc3\xa9s"
    console.write("eS");
    console.lineEnd();
    console.writeError("KSWEEP20: no main.dat in /srv/k\xc3\xa9stle\x1b[2J", platform::Severity::error);
    console.finish();
    EXPECT_EQ(out.drain(), "Dry run in \xc3\xa9 /srv/keStle\\x1b[2J:\n");
    EXPECT_EQ(err.drain(), "KSWEEP20: no main.dat in /srv/k\xc3\xa9stle\\x1b[2J\n");
}

} // namespace
