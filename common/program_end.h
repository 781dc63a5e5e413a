#pragma once

#include <functional>
#include <string>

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

} // namespace common
