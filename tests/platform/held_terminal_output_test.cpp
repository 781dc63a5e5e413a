// The terminal console holding its output: the same bytes as when every
// call is written at once, in a few large writes, and nothing held is lost
// or written twice when the program is ended by a signal.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/posix_signals.h"
#include "platform/posix_terminal_console.h"
#include "tests/platform/child_process.h"
#include "tests/platform/pipe.h"
#include "tests/platform/pseudo_terminal.h"

namespace {

using platform::HeldOutput;
using platform::TerminalConsole;
using platform_tests::Pipe;
using platform_tests::report;
using platform_tests::runInChild;

// Every write the console makes, one packet each, read as they come.
struct Writes {
    std::vector<std::string> packets;
    std::string bytes() const
    {
        std::string all;
        for (const std::string &p : packets)
            all += p;
        return all;
    }
};

Writes writesOf(TerminalConsole::Output output, const std::function<void(TerminalConsole &)> &screen)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0)
        throw std::runtime_error("socketpair failed");
    Writes writes;
    std::thread reader([&] {
        std::vector<char> packet(HeldOutput::capacity + 1);
        for (;;) {
            const ssize_t n = ::read(ends[1], packet.data(), packet.size());
            if (n <= 0)
                break;
            writes.packets.emplace_back(packet.data(), static_cast<std::size_t>(n));
        }
    });
    {
        Pipe err;
        TerminalConsole console(ends[0], err.writeEnd(), nullptr, output);
        screen(console);
    }
    ::shutdown(ends[0], SHUT_WR);
    reader.join();
    ::close(ends[0]);
    ::close(ends[1]);
    return writes;
}

// The upgrade's progress screen with its counters, and text that puts
// escapes and multi-byte glyphs across the buffer's end.
void upgradeScreen(TerminalConsole &c)
{
    c.clearScreen();
    c.setColour(12);
    c.write("        Kestle v2.0  ");
    c.setColour(10);
    c.write("  UpGrade Utility");
    c.lineEnd();
    c.setColour(14);
    c.write("        " + std::string(40, '\xC4'));
    c.lineEnd();
    c.lineEnd();
    c.write("        ");
    c.setColour(9);
    c.write("User Records... ");
    for (int r = 1; r <= 3000; ++r) {
        c.moveTo(25, 4);
        c.setColour(12);
        c.write(std::to_string(r));
        c.setColour(9);
    }
    c.flush(); // the wait before a key, say
    for (std::size_t filler : {HeldOutput::capacity - 1, HeldOutput::capacity - 2, HeldOutput::capacity + 5}) {
        c.write(std::string(filler, 'x'));
        c.write("\xC4\x01\x1b\xFF");
        c.moveTo(1, 25);
        c.backspace();
    }
    c.lineEnd();
    c.write("        Finished.");
    c.finish();
}

TEST(HeldTerminalOutput, SameBytesAsCallByCallInFarFewerWrites)
{
    const Writes immediate = writesOf(TerminalConsole::Output::immediate, upgradeScreen);
    const Writes held = writesOf(TerminalConsole::Output::held, upgradeScreen);
    ASSERT_GT(immediate.bytes().size(), 3 * HeldOutput::capacity);
    EXPECT_EQ(held.bytes(), immediate.bytes());
    EXPECT_GT(immediate.packets.size(), 12000u);
    // A full buffer at a time, plus the flush and the finish.
    EXPECT_LE(held.packets.size(), held.bytes().size() / (HeldOutput::capacity - 2) + 3);
}

TEST(HeldTerminalOutput, HeldUntilAFlushAnErrorLineOrTheEnd)
{
    Pipe out;
    {
        TerminalConsole console(out.writeEnd(), out.writeEnd(), nullptr, TerminalConsole::Output::held);
        console.setColour(9);
        console.write("User Records... ");
        EXPECT_EQ(out.available(), "");
        console.flush();
        EXPECT_EQ(out.available(), "\x1b[94mUser Records... ");
        console.write("15");
        // The screen comes first, as it did when each call went out at once.
        console.writeError("KSLIFT20: user.dat: cannot read", platform::Severity::error);
        EXPECT_EQ(out.available(), "15KSLIFT20: user.dat: cannot read\n");
        console.write("Done...");
        console.finish();
        EXPECT_EQ(out.available(), "Done...\n\x1b[0m");
        console.write("after the end");
    }
    // Going away writes out what is left.
    EXPECT_EQ(out.available(), "after the end");
}

TEST(HeldTerminalOutput, TheSignalPathWritesWhatIsHeldOnce)
{
    Pipe out;
    Pipe err;
    platform::TerminalRestore restore;
    TerminalConsole console(out.writeEnd(), err.writeEnd(), &restore, TerminalConsole::Output::held);
    console.write("Removing ");
    restore.endScreen(); // what a termination signal's handler does
    EXPECT_EQ(out.available(), "Removing \n\x1b[0m");
    console.write("Chat Corner");
    console.flush();
    EXPECT_EQ(out.available(), "Chat Corner");
}

TEST(HeldTerminalOutput, ATerminationSignalShowsEverythingWrittenBeforeIt)
{
    struct Case {
        const char *what;
        bool critical;
        std::string shown;
    };
    const Case cases[] = {
        {"outside a critical section", false, "\x1b[94mRemoving Chat Corner...  \r\n\x1b[0m"},
        {"held until the section ends", true,
         "\x1b[94mRemoving Chat Corner...  \r\nRemoving Retro Gaming...  \r\n\x1b[0m"},
    };
    for (const Case &c : cases) {
        platform_tests::PseudoTerminal pty;
        const auto end = runInChild([&pty, &c](int out) {
            platform::TerminalRestore restore;
            platform::PosixSignals signals(restore);
            TerminalConsole console(pty.terminal(), 2, &restore, TerminalConsole::Output::held);
            console.setColour(9);
            console.write("Removing Chat Corner...  ");
            if (c.critical) {
                platform::CriticalSection removal(signals);
                ::raise(SIGTERM);
                console.lineEnd();
                console.write("Removing Retro Gaming...  ");
                console.lineEnd();
                report(out, "removed;");
            } else {
                ::raise(SIGTERM);
            }
            report(out, " not ended");
        });
        EXPECT_EQ(end.report, c.critical ? "removed;" : "") << c.what;
        EXPECT_EQ(end.signal, SIGTERM) << c.what;
        EXPECT_EQ(pty.shown(), c.shown) << c.what;
    }
}

} // namespace
