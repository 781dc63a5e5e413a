#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace common {

// Thrown by endProgram and caught only by runProgram, so that every way out
// of a program goes through one place and a test can run a program whole.
struct ProgramEnd {
    int status = 0;
    std::string errorLine;
};

[[noreturn]] void endProgram(int status);
// Ends with `status` and writes `errorLine` to standard error after the
// console has been finished.
[[noreturn]] void endProgram(int status, std::string errorLine);

// Runs `body` and gives the program's exit status: 0 when it returns,
// otherwise the status it ended with.
int runProgram(platform::Host &host, const std::function<void()> &body);

// --- Reasons and warnings on standard error (command-line work) ---

// What a program has to tell the sysop beside its screen.
struct ProgramMessages {
    std::string program; // "KSWEEP20"
    // Written once each after the screen, so that a clear does not wipe
    // them off a terminal.
    std::vector<std::string> warnings;

    // Adds `line` unless it is already there.
    void warn(std::string line);
};

// "KSWEEP20: cannot write log.txt: Permission denied"
std::string failureLine(std::string_view program, const platform::FileFailure &failure);

// As runProgram above; then the warnings and, for an exit with status 1
// that brought no line of its own, the last failed file operation of
// host.files as its reason.
int runProgram(platform::Host &host, ProgramMessages &messages, const std::function<void()> &body);

// --- end of reasons and warnings ---

} // namespace common
