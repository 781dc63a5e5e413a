#include "common/program_end.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace common {

void endProgram(int status)
{
    throw ProgramEnd{status, {}};
}

void endProgram(int status, std::string errorLine)
{
    throw ProgramEnd{status, std::move(errorLine)};
}

namespace {

// Runs `body` to its end, however it ends, and finishes the console.
ProgramEnd runToEnd(platform::Host &host, const std::function<void()> &body)
{
    ProgramEnd end;
    try {
        body();
    } catch (const ProgramEnd &e) {
        end = e;
    }
    host.console.finish();
    return end;
}

} // namespace

int runProgram(platform::Host &host, const std::function<void()> &body)
{
    const ProgramEnd end = runToEnd(host, body);
    if (!end.errorLine.empty())
        host.console.writeError(end.errorLine);
    return end.status;
}

// --- Reasons and warnings on standard error (command-line work) ---

void ProgramMessages::warn(std::string line)
{
    if (std::find(warnings.begin(), warnings.end(), line) == warnings.end())
        warnings.push_back(std::move(line));
}

std::string failureLine(std::string_view program, const platform::FileFailure &failure)
{
    const std::string reason = failure.error != 0 ? std::strerror(failure.error) : "the system gave no reason";
    return std::string(program) + ": cannot " + failure.operation + " " + failure.name + ": " + reason;
}

int runProgram(platform::Host &host, ProgramMessages &messages, const std::function<void()> &body)
{
    ProgramEnd end = runToEnd(host, body);
    for (const std::string &warning : messages.warnings)
        host.console.writeError(warning);
    if (end.errorLine.empty() && end.status == 1) {
        const auto failure = host.files.lastFailure();
        end.errorLine = failure ? failureLine(messages.program, *failure)
                                : messages.program + ": stopped by a file operation that failed";
    }
    if (!end.errorLine.empty())
        host.console.writeError(end.errorLine);
    return end.status;
}

// --- end of reasons and warnings ---

} // namespace common
