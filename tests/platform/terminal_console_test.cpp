// The console on a terminal, checked on the bytes it writes.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/posix_terminal_console.h"
#include "tests/platform/pipe.h"

namespace {

using platform::TerminalConsole;
using platform_tests::Pipe;

// Runs console calls against pipes and compares the exact bytes that come out. Most tests write a
// short screen and read the output pipe afterwards; those about the ending first empty the pipe,
// so that only the closing bytes are compared. Ordinary text goes in as code page 437 and comes
// out as UTF-8, while paths and error lines are taken as UTF-8 already.
std::string bytesOf(const std::function<void(TerminalConsole &)> &screen)
{
    Pipe out;
    Pipe err;
    TerminalConsole console(out.writeEnd(), err.writeEnd());
    screen(console);
    return out.drain();
}

TEST(TerminalConsole, ColoursFollowTheDosOrder)
{
    const std::string bytes = bytesOf([](TerminalConsole &c) {
        // DOS numbers have blue in bit 0 and red in bit 2, the terminal's the other way round:
        // colour 1 gives 34 and colour 4 gives 31. Colours 8 to 15 are the bright ones, 90 to 97.
        for (int colour = 0; colour < 16; ++colour)
            c.setColour(colour);
    });
    EXPECT_EQ(bytes, "\x1b[30m\x1b[34m\x1b[32m\x1b[36m\x1b[31m\x1b[35m\x1b[33m\x1b[37m"
                     "\x1b[90m\x1b[94m\x1b[92m\x1b[96m\x1b[91m\x1b[95m\x1b[93m\x1b[97m");
}

TEST(TerminalConsole, ScreenControlsAreTheOnlyEscapes)
{
    const std::string bytes = bytesOf([](TerminalConsole &c) {
        c.clearScreen();
        c.moveTo(12, 5);
        // The length of 6 takes in the final NUL. An escape byte inside the text must come out as
        // the code page's arrow, U+2190, and the NUL as a space, so text can't clear the screen.
        c.write(std::string("\xC4\x1b[2J\x00", 6));
        c.backspace();
        c.lineEnd();
    });
    // moveTo takes the column first, but the terminal's sequence has the row first: (12, 5)
    // becomes 5;12.
    EXPECT_EQ(bytes, "\x1b[H\x1b[2J"
                     "\x1b[5;12H"
                     "\u2500\u2190[2J "
                     "\b"
                     "\n");
}

TEST(TerminalConsole, FinishEndsAnUnfinishedLineThenResetsTheColours)
{
    struct Case {
        const char *what;
        std::function<void(TerminalConsole &)> screen;
        std::string ending;
    };
    // The line end depends on the column where the cursor stands, not on whether something was
    // written: column 17 needs one, column 1 doesn't, and "1" followed by a backspace is back at
    // column 1.
    const Case cases[] = {
        {"after text", [](TerminalConsole &c) { c.write("Done..."); }, "\n\x1b[0m"},
        {"after a line end", [](TerminalConsole &c) { c.lineEnd(); }, "\x1b[0m"},
        {"after a clear", [](TerminalConsole &c) { c.clearScreen(); }, "\x1b[0m"},
        {"cursor moved into a line", [](TerminalConsole &c) { c.moveTo(17, 3); }, "\n\x1b[0m"},
        {"cursor moved to a line's start", [](TerminalConsole &c) { c.moveTo(1, 8); }, "\x1b[0m"},
        {"text backspaced to the line's start",
         [](TerminalConsole &c) {
             c.write("1");
             c.backspace();
         },
         "\x1b[0m"},
    };
    for (const Case &c : cases) {
        Pipe out;
        Pipe err;
        TerminalConsole console(out.writeEnd(), err.writeEnd());
        c.screen(console);
        // Takes out what the screen itself wrote, leaving only the bytes of finish() for the
        // comparison.
        out.available();
        console.finish();
        console.finish(); // once is enough
        EXPECT_EQ(out.available(), c.ending) << c.what;
    }
}

TEST(TerminalConsole, TellsTheSignalHandlerWhetherALineIsOpen)
{
    Pipe out;
    Pipe err;
    // Declared before the console, which is given its address, so it is destroyed after it.
    platform::TerminalRestore restore;
    TerminalConsole console(out.writeEnd(), err.writeEnd(), &restore);
    console.write("Removing ");
    out.available();
    // Called directly here, without a signal; the open line must be known from the console's last
    // write alone.
    restore.endScreen();
    EXPECT_EQ(out.available(), "\n\x1b[0m");
    console.lineEnd();
    out.available();
    restore.endScreen();
    EXPECT_EQ(out.available(), "\x1b[0m");
}

TEST(TerminalConsole, ErrorLinesGoToTheirOwnDescriptor)
{
    Pipe out;
    Pipe err;
    TerminalConsole console(out.writeEnd(), err.writeEnd());
    // The line end is added by writeError, and no colour sequence goes with it.
    console.writeError("KSWEEP20: input ended; settings not saved", platform::Severity::error);
    EXPECT_EQ(err.drain(), "KSWEEP20: input ended; settings not saved\n");
    EXPECT_EQ(out.drain(), "");
}

// A path is UTF-8 already: it goes out as it is, its control bytes
// escaped, beside the door's text translated from code page 437.
TEST(TerminalConsole, APathGoesThroughAsUtf8)
{
    Pipe out;
    Pipe err;
    TerminalConsole console(out.writeEnd(), err.writeEnd());
    // 82 is e-acute in code page 437 and comes out as c3 a9, the same bytes the path below already
    // holds and must keep.
    console.write("in \x82 ");
    console.writeUtf8("/srv/k\xc3\xa9stle\x1b[2J");
    console.lineEnd();
    console.writeError("KSLIFT20: cannot lock /srv/k\xc3\xa9stle\x9b", platform::Severity::error);
    EXPECT_EQ(out.drain(), "in \xc3\xa9 /srv/k\xc3\xa9stle\\x1b[2J\n");
    EXPECT_EQ(err.drain(), "KSLIFT20: cannot lock /srv/k\xc3\xa9stle\\x9b\n");
}

} // namespace
