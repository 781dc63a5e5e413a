#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace e2e {

// Whether the programs were built with AddressSanitizer, whose shadow
// memory is far above any memory limit a test sets.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool addressSanitized = true;
#else
inline constexpr bool addressSanitized = false;
#endif
#else
inline constexpr bool addressSanitized = false;
#endif

// Paths fixed when the tests were built.
std::string ksweepPath();
std::string ksliftPath();
std::string makeDoorPath();
std::string faketimeLibrary();
std::string tmuxProgram();

using TempDir = test_support::TempFolder;

struct RunOptions {
    std::vector<std::string> arguments;
    // Given as standard input (a file, so not a terminal).
    std::string input;
    // Standard input closed altogether instead.
    bool closeInput = false;
    // libfaketime's FAKETIME; empty runs on the real clock.
    std::string fakeTime = "@1996-03-05 14:07:00 x10";
    std::map<std::string, std::string> environment;
};

struct RunResult {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
    long peakKilobytes = 0; // its peak resident memory (the program's own, or a shell's that exec'd it)
};

// Runs `program` with `directory` as its current directory, waits for it.
RunResult runIn(const std::string &directory, const std::string &program, const RunOptions &options = {});

// The options that run KSWEEP20 under strace with `straceArguments`, on
// the board's clock at `fakeTime`, given to the traced program alone; a
// sanitized build's leak check is off, since it cannot run under a tracer.
// Run them with runIn(directory, "/usr/bin/strace", ...).
RunOptions ksweepUnderStrace(const std::vector<std::string> &straceArguments, const std::string &fakeTime);

// A program started on a pseudo-terminal of 80 x 25 as its standard input
// and output, under libfaketime at `fakeTime`: its standard error goes to
// the terminal too, or to `errorFile` when one is named. Read `screen` to
// see what it shows; it closes when the program ends.
struct TerminalProgram {
    int pid = -1;
    int screen = -1;
};
TerminalProgram startOnTerminal(const std::string &directory, const std::string &program, const std::string &fakeTime,
                                const std::string &errorFile = "");
// Waits for the program to end: its exit status, or 128 + the signal that
// ended it. Closes the screen.
int waitForEnd(TerminalProgram &started);

// libfaketime keeps a shared memory object and a semaphore named after each
// process's pid (/dev/shm/faketime_shm_PID, /dev/shm/sem.faketime_sem_PID)
// and removes them when the process exits, but not when a signal kills it;
// a later process given the same pid then fails at its start ("shm_open
// failed: File exists"). Removes those of every process that has ended.
void removeFaketimeLeftovers();
// Removes any left under this process's own pid; for a child between its
// fork and its exec, whose pid no other process can hold.
void clearFaketimeLeftoversOfThisProcess();

// A copy of `program` in `folder` that every account may run, returned as
// its path. A test that runs a program as another account needs one: the
// build may lie under a directory only its owner can enter (a checkout in
// /root), which that account cannot reach. The programs need nothing else
// from the build folder, so the copy runs as the original does.
std::string copyRunnableByEveryone(const TempDir &folder, const std::string &program);

// The environment assignments that date a program with libfaketime, for
// use in a shell command line (tmux).
std::string fakeTimeAssignments(const std::string &fakeTime = "@1996-03-05 14:07:00 x10");

// A program in a real terminal: a detached tmux session of 80 x 25.
class TerminalSession {
public:
    // `command` is a shell command line run in `directory`.
    TerminalSession(const std::string &directory, const std::string &command);
    ~TerminalSession();
    TerminalSession(const TerminalSession &) = delete;
    TerminalSession &operator=(const TerminalSession &) = delete;

    // tmux send-keys arguments, e.g. {"30", "Enter"}; literal sends -l.
    void sendKeys(const std::vector<std::string> &keys, bool literal = false);
    // The screen; with escapes, colours as SGR sequences.
    std::string capture(bool escapes = false);
    // Waits until the screen shows `text`, up to `seconds`.
    bool waitFor(const std::string &text, double seconds = 10);
    // Waits until the command has ended (the pane shows "[exited N]").
    std::optional<int> waitForExit(double seconds = 10);

private:
    std::string tmux(const std::string &arguments);
    std::string socket_;
    std::string config_;
    std::string name_;
};

} // namespace e2e
