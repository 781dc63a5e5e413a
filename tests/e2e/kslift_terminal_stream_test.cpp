// The bytes KSLIFT20 sends to a terminal during an upgrade, every counter
// value included, against the stream its screens call for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <unistd.h>

#include "tests/e2e/program_runner.h"
#include "tools/layout/generated_door.h"

namespace {

struct TerminalRun {
    int status = -1;
    std::string shown;
};

// Runs `program` in `directory` with a pseudo-terminal of 80 x 25 as its
// standard descriptors and reads everything it shows until it ends.
TerminalRun runOnTerminal(const std::string &directory, const std::string &program)
{
    e2e::TerminalProgram started = e2e::startOnTerminal(directory, program, "@1996-03-05 14:07:00 x1000");
    TerminalRun run;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(started.screen, buffer, sizeof buffer);
        if (n > 0)
            run.shown.append(buffer, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // the program's side is closed
    }
    run.status = e2e::waitForEnd(started);
    return run;
}

std::string sgr(int code)
{
    return "\x1b[" + std::to_string(code) + "m";
}

// The title and progress screens of an upgrade of `users` users and
// `total` messages, as the terminal shows them (its output processing
// turns each line end into CR LF).
std::string upgradeStream(int users, int total)
{
    const std::string clear = "\x1b[H\x1b[2J";
    const std::string lightBlue = sgr(94);
    const std::string lightRed = sgr(91);
    std::string rule;
    for (int i = 0; i < 40; ++i)
        rule += "\u2500";
    std::string s = clear + lightBlue + "               Kestle v2.0 Upgrade Utility\r\n\r\n" + lightRed +
                    "               Converts the door's data files of the previous version\r\n";
    s += clear + lightRed + "        Kestle v2.0  " + sgr(92) + "  UpGrade Utility\r\n" + sgr(93) + "        " + rule +
         "\r\n\r\n        " + lightBlue + "User Records... ";
    for (int r = 1; r <= users; ++r)
        s += "\x1b[4;25H" + lightRed + std::to_string(r) + lightBlue;
    s += lightBlue + "\r\n\r\n        Converting Messages... " + lightRed;
    for (int t = 1; t <= total; ++t)
        s += "\x1b[6;32H" + std::to_string(t);
    s += "\r\n" + lightBlue + "\r\n" + lightBlue + "        Finished.\r\n\r\n\r\n" + sgr(0);
    return s;
}

} // namespace

TEST(KsliftTerminalStream, EveryCounterValueReachesTheTerminalInOrder)
{
    e2e::TempDir dir;
    door_layout::GeneratedDoor door;
    door.layout = door_layout::GeneratedDoor::Layout::previous;
    // Enough counters to fill the console's buffer several times over.
    door.users = 3000;
    door.messages = 500;
    door_layout::writeGeneratedDoor(dir.path(), door);
    const TerminalRun run = runOnTerminal(dir.path(), e2e::ksliftPath());
    EXPECT_EQ(run.status, 0);
    const std::string expected = upgradeStream(door.users, 8 * door.messages);
    ASSERT_EQ(run.shown.size(), expected.size());
    EXPECT_TRUE(run.shown == expected) << "the streams differ from byte "
                                       << std::mismatch(expected.begin(), expected.end(), run.shown.begin()).first -
                                              expected.begin();
}
