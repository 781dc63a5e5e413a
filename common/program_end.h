#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/taken_identity.h"

namespace common {

// Thrown by endProgram and caught only by runProgram, so that every way out
// of a program goes through one place and a test can run a program whole.
struct ProgramEnd {
    int status = 0;
    std::string errorLine;
    // The file operation the program ended for, when it ended for one,
    // and what that leaves the sysop to do (after the reason, when given).
    std::optional<platform::FileFailure> failure;
    std::string advice;
};

[[noreturn]] void endProgram(int status);
// Ends with `status` and writes `errorLine` to standard error after the
// console has been finished.
[[noreturn]] void endProgram(int status, std::string errorLine);
// Ends with status 1 for a file operation that failed; its reason goes to
// standard error.
[[noreturn]] void endProgram(const platform::FileFailure &failure);
// The same, with what the failure leaves undone and what to do about it:
// "...: No space left on device; main.dat is not converted: run ...".
[[noreturn]] void endProgram(const platform::FileFailure &failure, std::string advice);

// How a run ended, as its standard error tells it.
struct ProgramEnding {
    int status = 0;
    std::string reason; // the reason line, empty for none
    const std::vector<std::string> &warnings;
};

// What a program has to tell the sysop beside its screen.
struct ProgramMessages {
    std::string program; // "KSWEEP20"
    // Written once each after the screen, so that a clear does not wipe
    // them off a terminal.
    std::vector<std::string> warnings;
    // Whose identity the run took from root, which every failure names.
    std::optional<platform::TakenIdentity> identity = std::nullopt;
    // Told how the run ended, once, before the console is finished: for a
    // report that has to be written however the run ends (--json).
    std::function<void(const ProgramEnding &)> atEnd = nullptr;
    // Whether the run works as root (in a directory only root may write).
    bool asRoot = false;

    // Adds `line` unless it is already there.
    void warn(std::string line);
};

// "KSWEEP20: cannot write log.txt: Permission denied", or with the
// identity root took, "KSWEEP20: cannot write log.txt as bbs (the owner of
// /srv/bbs/kestle): Permission denied".
std::string failureLine(std::string_view program, const platform::FileFailure &failure,
                        const std::optional<platform::TakenIdentity> &identity = std::nullopt);
// The same for a file that is there but would not open at all, whatever
// the open was refused for: "KSWEEP20: cannot open main.dat: Permission
// denied".
std::string openFailureLine(std::string_view program, const platform::FileFailure &failure,
                            const std::optional<platform::TakenIdentity> &identity = std::nullopt);

// Runs `body` and gives the program's exit status: 0 when it returns,
// otherwise the status it ended with. Then come the warnings and the
// reason of an end, on standard error.
int runProgram(platform::Host &host, ProgramMessages &messages, const std::function<void()> &body);

} // namespace common
