#include "common/program_end.h"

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

int runProgram(platform::Host &host, const std::function<void()> &body)
{
    ProgramEnd end;
    try {
        body();
    } catch (const ProgramEnd &e) {
        end = e;
    }
    host.console.finish();
    if (!end.errorLine.empty())
        host.console.writeError(end.errorLine);
    return end.status;
}

} // namespace common
