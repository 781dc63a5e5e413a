// Keys from a pipe, as `printf '30\n90\nyn\n' | KSWEEP20 /C` gives them.

#include <gtest/gtest.h>

#include <vector>

#include "platform/posix_stream_keyboard.h"
#include "tests/doubles/screen_console.h"
#include "tests/platform/pipe.h"

namespace {

using platform::Keyboard;

// The whole input is written and the write end closed before the first read, so the input must fit
// into the pipe's buffer. Without the close, the last readKey would wait instead of giving
// endOfInput.
std::vector<int> keysOf(const std::string &input)
{
    platform_tests::Pipe pipe;
    pipe.write(input);
    pipe.closeWriteEnd();
    testing_doubles::ScreenConsole console;
    platform::StreamKeyboard keyboard(pipe.readEnd(), console);
    std::vector<int> keys;
    for (int key = keyboard.readKey(); key != Keyboard::endOfInput; key = keyboard.readKey())
        keys.push_back(key);
    EXPECT_EQ(keyboard.readKey(), Keyboard::endOfInput); // and it stays ended
    return keys;
}

// CR LF counts as one Enter, but LF CR as two. The tail "\n\n\r\r\n" is thus LF, LF, CR and CR LF:
// four Enters.
TEST(StreamKeyboard, EachLineEndIsOneEnter)
{
    EXPECT_EQ(keysOf("30\n90\nyn\n"), (std::vector<int>{'3', '0', 13, '9', '0', 13, 'y', 'n', 13}));
    EXPECT_EQ(keysOf("a\rb\r\nc\n\rd\n\n\r\r\n"),
              (std::vector<int>{'a', 13, 'b', 13, 'c', 13, 13, 'd', 13, 13, 13, 13}));
}

// The length 7 keeps the NUL and the byte after it in the input. 0xff must come as 255, not as a
// negative number that could be taken for the end of input.
TEST(StreamKeyboard, OtherBytesAreKeysAsTheyAre)
{
    EXPECT_EQ(keysOf(std::string("\x1b[A\x7f\b\x00\xff", 7)), (std::vector<int>{27, '[', 'A', 127, 8, 0, 255}));
    EXPECT_TRUE(keysOf("").empty());
}

TEST(StreamKeyboard, EnterComesWithoutWaitingForALineFeed)
{
    platform_tests::Pipe pipe;
    testing_doubles::ScreenConsole console;
    platform::StreamKeyboard keyboard(pipe.readEnd(), console);
    pipe.write("y\r");
    EXPECT_EQ(keyboard.readKey(), 'y');
    EXPECT_EQ(keyboard.readKey(), 13); // the pipe stays open: a wait for more would hang here
    // One flush for each readKey, so a prompt is on the screen before the wait.
    EXPECT_EQ(console.flushes, 2);
    // This line feed belongs to the CR already given as Enter, so it is dropped although it
    // arrives later, and 'n' is the next key.
    pipe.write("\nn");
    pipe.closeWriteEnd();
    EXPECT_EQ(keyboard.readKey(), 'n');
    EXPECT_EQ(keyboard.readKey(), Keyboard::endOfInput);
}

} // namespace
