/*
 * Carries a program from wherever it stops to its exit status. Each endProgram throws a
 * ProgramEnd, which unwinds to runProgram; there a file failure is worded, the closing hook is
 * called, and warnings are written ahead of the error line. An endProgram call therefore belongs
 * inside a body that runProgram is running.
 */
#include "common/program_end.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace common {

void endProgram(int status)
{
    throw ProgramEnd{status, {}, std::nullopt, {}};
}

void endProgram(int status, std::string errorLine)
{
    throw ProgramEnd{status, std::move(errorLine), std::nullopt, {}};
}

// The failure travels unworded, since the line also needs the program name and identity that
// runProgram finds in its messages.
void endProgram(const platform::FileFailure &failure)
{
    throw ProgramEnd{1, {}, failure, {}};
}

void endProgram(const platform::FileFailure &failure, std::string advice)
{
    throw ProgramEnd{1, {}, failure, std::move(advice)};
}

// Keeps the order of first arrival and drops a line already held, so a warning raised for many
// records shows once.
void ProgramMessages::warn(std::string line)
{
    if (std::find(warnings.begin(), warnings.end(), line) == warnings.end())
        warnings.push_back(std::move(line));
}

namespace {

// Builds, for example, "KSWEEP20: cannot write user.dat as bbs (the owner of door): Permission
// denied"; without an identity the "as" part falls away.
std::string lineFor(std::string_view program, std::string_view operation, const platform::FileFailure &failure,
                    const std::optional<platform::TakenIdentity> &identity)
{
    // A door file with a second name is refused before it is written: the
    // other name may be anywhere, and the sysop needs to hear which it is.
    const std::string reason = failure.error == EMLINK
                                   ? "it has another name (a hard link), which may lie outside the door"
                               : failure.error != 0 ? std::strerror(failure.error)
                                                    : "the system gave no reason";
    const std::string as = identity ? " as " + identity->account + " (the owner of " + identity->directory + ")" : "";
    return std::string(program) + ": cannot " + std::string(operation) + " " + failure.name + as + ": " + reason;
}

} // namespace

std::string failureLine(std::string_view program, const platform::FileFailure &failure,
                        const std::optional<platform::TakenIdentity> &identity)
{
    // Every data file is opened for reading and writing: refused that, the
    // program cannot write it, which is what the sysop has to mend.
    const int error = failure.error;
    // Changes the verb of a failed "open" only: EACCES gives "cannot write", ENOENT still "cannot
    // open".
    const bool writeRefused = error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
    return lineFor(program, failure.operation == "open" && writeRefused ? "write" : failure.operation, failure,
                   identity);
}

// Says "open" whatever the error or the recorded operation.
std::string openFailureLine(std::string_view program, const platform::FileFailure &failure,
                            const std::optional<platform::TakenIdentity> &identity)
{
    return lineFor(program, "open", failure, identity);
}

// Catches ProgramEnd alone; any other exception passes through, and then neither the hook nor the
// lines below are reached.
int runProgram(platform::Host &host, ProgramMessages &messages, const std::function<void()> &body)
{
    ProgramEnd end;
    try {
        body();
    } catch (const ProgramEnd &e) {
        end = e;
    }
    // Comes before the hook, which is handed the finished error line.
    if (end.failure)
        end.errorLine = failureLine(messages.program, *end.failure, messages.identity) +
                        (end.advice.empty() ? std::string() : "; " + end.advice);
    if (messages.atEnd)
        messages.atEnd({end.status, end.errorLine, messages.warnings});
    host.console.finish();
    for (const std::string &warning : messages.warnings)
        host.console.writeError(warning, platform::Severity::warning);
    if (!end.errorLine.empty())
        host.console.writeError(end.errorLine, platform::Severity::error);
    return end.status;
}

} // namespace common
