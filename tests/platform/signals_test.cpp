// Termination signals in forked children: held in critical sections, acted
// on with the terminal restored, and the others ignored.

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <string>

#include "platform/posix_signals.h"
#include "platform/posix_terminal_console.h"
#include "platform/posix_terminal_keyboard.h"
#include "tests/doubles/screen_console.h"
#include "tests/platform/child_process.h"
#include "tests/platform/pseudo_terminal.h"

namespace {

using platform_tests::report;
using platform_tests::runInChild;

// Two signals arrive inside nested sections. The report shows how far the work came, and the
// signal that ended the child shows which of the two was acted on: the first, SIGTERM.
TEST(PosixSignals, TerminationWaitsForTheCriticalWorkToFinish)
{
    // The body runs in a child because the signal under test ends the process. What it hands to
    // report comes back in `end.report`, and the signal that ended it in `end.signal`.
    const auto end = runInChild([](int out) {
        platform::TerminalRestore restore;
        platform::PosixSignals signals(restore);
        {
            platform::CriticalSection removal(signals);
            ::raise(SIGTERM);
            report(out, "notice posted;");
            {
                // Closing this inner section must not release the held signals, since the outer
                // one is still open; " area freed" in the report proves that.
                platform::CriticalSection save(signals);
                ::raise(SIGHUP);
                report(out, " record saved;");
            }
            report(out, " area freed");
        }
        // The held signal acts as the outer section closes, so this text must be missing from the
        // report.
        report(out, "; next area");
    });
    EXPECT_EQ(end.report, "notice posted; record saved; area freed");
    EXPECT_EQ(end.signal, SIGTERM);
}

TEST(PosixSignals, OutsideACriticalSectionTerminationActsAtOnce)
{
    for (int signal : {SIGTERM, SIGHUP}) {
        const auto end = runInChild([signal](int out) {
            platform::TerminalRestore restore;
            platform::PosixSignals signals(restore);
            {
                // A section opened and closed beforehand must leave nothing behind that would
                // still hold the next signal back.
                platform::CriticalSection done(signals);
            }
            ::raise(signal);
            report(out, "still running");
        });
        EXPECT_EQ(end.report, "") << signal;
        EXPECT_EQ(end.signal, signal);
    }
}

// The note has to appear as one line on descriptor 2, and the child must still die of the signal
// itself rather than exit with a status.
TEST(PosixSignals, TheEndNoteGoesToStandardErrorBeforeTheSignalEndsTheProgram)
{
    struct Case {
        const char *what;
        bool held;         // the signal comes inside a critical section
        const char *note;  // set before it
        bool cleared;      // and set empty again
        const char *shown; // on standard error
    };
    const Case cases[] = {
        {"at once", false, "KSLIFT20: stopped", false, "KSLIFT20: stopped\n"},
        {"held", true, "KSLIFT20: stopped", false, "KSLIFT20: stopped\n"},
        {"cleared inside the section", true, "KSLIFT20: stopped", true, ""},
        {"none", false, "", false, ""},
    };
    for (const Case &c : cases) {
        // Descriptor 2 is made a copy of the report's descriptor before the handlers are set up,
        // so whatever the handler writes to standard error is read back as `end.report`.
        const auto end = runInChild([&c](int out) {
            ::dup2(out, 2); // standard error is the report
            platform::TerminalRestore restore;
            platform::PosixSignals signals(restore);
            signals.setEndNote(c.note);
            if (c.held) {
                // The section lasts until the end of this branch. A held signal therefore acts on
                // leaving it, before "not ended" can be reported.
                platform::CriticalSection section(signals);
                ::raise(SIGTERM);
                // The signal is already waiting here. The empty output expected for this row shows
                // that the note in force when the signal acts is what counts, not the one set when
                // it arrived.
                if (c.cleared)
                    signals.setEndNote("");
            } else {
                ::raise(SIGTERM);
            }
            report(out, "not ended");
        });
        EXPECT_EQ(end.report, c.shown) << c.what;
        EXPECT_EQ(end.signal, SIGTERM) << c.what;
    }

    // A note longer than the prepared text is cut, and still one line.
    const auto end = runInChild([](int out) {
        ::dup2(out, 2);
        platform::TerminalRestore restore;
        platform::PosixSignals signals(restore);
        signals.setEndNote(std::string(2000, 'x'));
        ::raise(SIGHUP);
    });
    EXPECT_EQ(end.signal, SIGHUP);
    ASSERT_FALSE(end.report.empty());
    EXPECT_LT(end.report.size(), 2000u);
    // The cut may fall anywhere below 2000: a report of n bytes must be n - 1 times 'x' and then
    // the line end.
    EXPECT_EQ(end.report, std::string(end.report.size() - 1, 'x') + "\n");
}

// SIGHUP is set to be ignored before PosixSignals is built, because the test is about the setting
// found at that moment being kept.
TEST(PosixSignals, BreakPipeAndAHangUpIgnoredAtStartDoNotStopTheRun)
{
    const auto end = runInChild([](int out) {
        ::signal(SIGHUP, SIG_IGN); // started under nohup
        platform::TerminalRestore restore;
        platform::PosixSignals signals(restore);
        signals.switchOffBreak();
        ::raise(SIGINT);
        ::raise(SIGQUIT);
        ::raise(SIGHUP);
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        ::close(fds[0]);
        // Writing to a pipe whose read end is closed raises SIGPIPE, which by default ends the
        // process. Only when it is ignored does write return with EPIPE and the report get its
        // text.
        if (::write(fds[1], "x", 1) < 0 && errno == EPIPE)
            report(out, "went on");
    });
    EXPECT_EQ(end.report, "went on");
    EXPECT_EQ(end.exitStatus, 0);
}

// The modes are read in the parent before the child starts and again after it has died, so only
// what the child's handler put back can make them equal.
TEST(PosixSignals, TerminationRestoresTheTerminal)
{
    platform_tests::PseudoTerminal pty;
    const termios before = pty.modes();
    // Typed before the child starts, so that its readKey finds a key waiting and does not block.
    pty.type("k");
    const auto end = runInChild([&pty](int out) {
        platform::TerminalRestore restore;
        platform::PosixSignals signals(restore);
        platform::TerminalConsole console(pty.terminal(), 2, &restore);
        // The keyboard needs a console to flush. It gets this separate one, so what appears on the
        // terminal comes from `console` alone.
        testing_doubles::ScreenConsole unused;
        platform::TerminalKeyboard keyboard(pty.terminal(), unused, restore);
        console.setColour(12);
        if (keyboard.readKey() == 'k')
            report(out, "raw;");
        // No line end follows, so the line is open when the signal comes and the handler has to
        // end it.
        console.write("Removing ");
        ::raise(SIGTERM);
        report(out, "not ended");
    });
    EXPECT_EQ(end.report, "raw;");
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_TRUE(platform_tests::sameModes(pty.modes(), before));
    // The line is ended (the terminal adds the carriage return) and the
    // colours reset.
    const std::string shown = pty.shown();
    EXPECT_NE(shown.find("\x1b[91mRemoving \r\n\x1b[0m"), std::string::npos) << shown;
}

} // namespace
