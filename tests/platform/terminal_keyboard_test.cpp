// Keys from a terminal, typed into a pseudo-terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix_terminal_keyboard.h"
#include "tests/doubles/screen_console.h"
#include "tests/platform/pseudo_terminal.h"

namespace {

using platform_tests::PseudoTerminal;

// The members are built in this order and destroyed in reverse. The keyboard refers to the three
// above it, so it must stay last.
struct Keys {
    PseudoTerminal pty;
    testing_doubles::ScreenConsole console;
    platform::TerminalRestore restore;
    platform::TerminalKeyboard keyboard{pty.terminal(), console, restore};

    // Keys typed before raw mode go through the terminal's line editing,
    // so a first key sets raw mode before the ones under test.
    Keys()
    {
        pty.type("!");
        EXPECT_EQ(keyboard.readKey(), '!');
    }

    // Waits until `count` keys have come, so a sequence that gives fewer keys than a test expects
    // makes it hang rather than fail.
    std::vector<int> read(std::size_t count)
    {
        std::vector<int> keys;
        while (keys.size() < count)
            keys.push_back(keyboard.readKey());
        return keys;
    }
};

// Keys without a character in code page 437 all come as 0, and characters that have one come as
// its number: é as 130. Each case gets a new terminal, so bytes left over from one cannot reach
// the next.
TEST(TerminalKeyboard, TranslatesWhatTheTerminalSends)
{
    struct Case {
        const char *what;
        std::string typed;
        int key;
    };
    const Case cases[] = {
        {"Enter, no CR-to-LF mapping", "\r", 13},
        {"Backspace as DEL", "\x7f", 8},
        {"Backspace as BS", "\b", 8},
        {"Ctrl-C is a key, not a signal", "\x03", 3},
        {"Ctrl-S is a key, not flow control", "\x13", 19},
        {"cursor up", "\x1b[A", 0},
        {"cursor key in application mode", "\x1bOA", 0},
        {"F1", "\x1bOP", 0},
        {"Delete with a parameter", "\x1b[3~", 0},
        {"F5 with modifiers", "\x1b[15;5~", 0},
        {"F1 on the Linux console", "\x1b[[A", 0},
        {"code page 437 letter", "\u00e9", 130},
        {"code page 437 box line", "\u2500", 196},
        {"no-break space", "\u00a0", 255},
        {"glyph of a control code", "\u263a", 0},
        {"character outside the code page", "\u20ac", 0},
        {"character outside the plane", "\U0001F600", 0},
        {"stray continuation byte", "\x80", 0},
    };
    for (const Case &c : cases) {
        Keys keys;
        // A following key shows that the sequence was taken whole.
        keys.pty.type(c.typed + "z");
        EXPECT_EQ(keys.read(2), (std::vector<int>{c.key, 'z'})) << c.what;
    }
}

// ESC is both a key and the start of the cursor sequences. In the second part the bytes are ESC,
// ESC [ B, ESC, x: the first ESC must not swallow the second, and 'x' after an ESC stays a key of
// its own.
TEST(TerminalKeyboard, EscAloneIsTwentySeven)
{
    Keys keys;
    keys.pty.type("\x1b");
    EXPECT_EQ(keys.keyboard.readKey(), 27);
    keys.pty.type("\x1b\x1b[B\x1bx");
    EXPECT_EQ(keys.read(4), (std::vector<int>{27, 0, 27, 'x'}));
}

TEST(TerminalKeyboard, RawModeFromTheFirstKeyKeepsTypedAheadKeysAndIsRestored)
{
    PseudoTerminal pty;
    const termios before = pty.modes();
    // Typed without a line end while the terminal still edits by line. The change to raw mode must
    // keep these bytes, not discard the waiting input.
    pty.type("ab");
    {
        testing_doubles::ScreenConsole console;
        platform::TerminalRestore restore;
        platform::TerminalKeyboard keyboard(pty.terminal(), console, restore);
        EXPECT_TRUE(platform_tests::sameModes(pty.modes(), before)); // nothing before the first key
        EXPECT_EQ(keyboard.readKey(), 'a');
        EXPECT_EQ(console.flushes, 1);

        const termios raw = pty.modes();
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF), 0u);
        // Output processing stays on, so a line feed written by the console still returns the
        // cursor to the first column.
        EXPECT_NE(raw.c_oflag & OPOST, 0u);
        // VMIN 1 with VTIME 0 makes a read wait, without a time limit, until there is at least one
        // byte.
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        EXPECT_EQ(raw.c_cc[VTIME], 0);

        EXPECT_EQ(keyboard.readKey(), 'b');
        pty.type("c");
        EXPECT_EQ(keyboard.readKey(), 'c');
    }
    EXPECT_TRUE(platform_tests::sameModes(pty.modes(), before));
}

// A key is read first, so the hang-up meets a keyboard that is already working in raw mode.
// readKey must then return the end value instead of waiting.
TEST(TerminalKeyboard, HangUpIsTheEndOfInput)
{
    Keys keys;
    keys.pty.type("1");
    EXPECT_EQ(keys.keyboard.readKey(), '1');
    keys.pty.hangUp();
    EXPECT_EQ(keys.keyboard.readKey(), platform::Keyboard::endOfInput);
}

} // namespace
