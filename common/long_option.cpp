#include "common/long_option.h"

#include "common/program_end.h"

namespace common {

LongOption readLongOption(std::string_view firstArgument, bool dryRunKnown)
{
    if (firstArgument.substr(0, 2) != "--")
        return LongOption::none;
    if (firstArgument == "--help")
        return LongOption::help;
    if (firstArgument == "--version")
        return LongOption::version;
    if (dryRunKnown && firstArgument == "--dry-run")
        return LongOption::dryRun;
    return LongOption::unknown;
}

std::string unknownOptionLine(std::string_view program, std::string_view option)
{
    const std::string name(program);
    return name + ": unknown option '" + std::string(option) + "'; try '" + name + " --help'";
}

std::optional<int> answerBeforeRun(platform::Host &host, const ProgramText &program, LongOption option,
                                   std::string_view firstArgument, const std::optional<std::string> &refusal)
{
    ProgramMessages messages{std::string(program.name), {}};
    platform::Console &console = host.console;
    switch (option) {
    case LongOption::help:
        return runProgram(host, messages, [&] {
            for (const char *text : program.usage) {
                console.write(text);
                console.lineEnd();
            }
        });
    case LongOption::version:
        return runProgram(host, messages, [&] {
            console.write(std::string(program.name) + " " + std::string(program.version));
            console.lineEnd();
        });
    case LongOption::unknown:
        return runProgram(host, messages,
                          [&] { endProgram(usageStatus, unknownOptionLine(program.name, firstArgument)); });
    case LongOption::dryRun:
    case LongOption::none:
        break;
    }
    if (refusal)
        return runProgram(host, messages, [&] { endProgram(1, std::string(program.name) + ": " + *refusal); });
    return std::nullopt;
}

} // namespace common
