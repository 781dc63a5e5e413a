/*
 * Sorts program arguments into options and settles what can be answered before any work starts.
 * One argument is classed by readLongOption; readLongOptions runs that over a whole argument list
 * and yields either an option to go on with or a refusal line. With an option in hand,
 * answerBeforeRun plays help, version and refusals through runProgram and gives the exit status,
 * or nothing when the run is to go on.
 */
#include "common/long_option.h"

#include "common/program_end.h"

namespace common {

LongOption readLongOption(std::string_view firstArgument, bool nightOptionsKnown)
{
    // An empty argument does not begin with "-" either, so it too is none.
    if (!firstArgument.starts_with('-'))
        return LongOption::none;
    if (firstArgument == "--help")
        return LongOption::help;
    if (firstArgument == "--version")
        return LongOption::version;
    if (nightOptionsKnown && firstArgument == "--dry-run")
        return LongOption::dryRun;
    if (nightOptionsKnown && firstArgument == "--report")
        return LongOption::report;
    return LongOption::unknown;
}

namespace {

std::string usageLine(std::string_view program, const std::string &what)
{
    const std::string name(program);
    return name + ": " + what + "; try '" + name + " --help'";
}

} // namespace

LongOptions readLongOptions(std::span<const std::string> arguments, std::string_view program)
{
    LongOptions read;
    if (arguments.empty())
        return read;
    const std::string &first = arguments.front();
    const LongOption firstOption = readLongOption(first, true);
    if (firstOption == LongOption::none)
        return read;
    // "-h" and its like are read nowhere below, where only "--" counts.
    if (firstOption == LongOption::unknown && !first.starts_with("--"))
        return {firstOption, false, unknownOptionLine(program, first)};
    // The first night option met; later ones are compared with it.
    std::optional<LongOption> night;
    for (const std::string &argument : arguments) {
        if (argument.substr(0, 2) != "--")
            continue;
        // Taken before readLongOption, which would class "--json" as unknown.
        if (argument == "--json") {
            read.json = true;
            continue;
        }
        const LongOption option = readLongOption(argument, true);
        // The first deciding argument wins: "--dry-run --help --x" answers help, "--dry-run --x
        // --help" refuses "--x".
        if (option == LongOption::help || option == LongOption::version)
            return {option, false, {}};
        if (option == LongOption::unknown)
            return {option, false, unknownOptionLine(program, argument)};
        // Only a differing option is refused; "--dry-run --dry-run" passes as one.
        if (night && *night != option)
            return {LongOption::unknown, false, usageLine(program, "--dry-run and --report go one at a time")};
        night = option;
    }
    // The first argument began with "--" and nothing returned above, so without a night option
    // only "--json" was met.
    if (!night)
        return {LongOption::unknown, false, usageLine(program, "--json goes with --dry-run or --report")};
    read.option = *night;
    return read;
}

std::string unknownOptionLine(std::string_view program, std::string_view option)
{
    return usageLine(program, "unknown option '" + std::string(option) + "'");
}

std::string versionLine(std::string_view program, std::string_view version)
{
    return std::string(program) + " " + std::string(version);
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
            console.write(versionLine(program.name, program.version));
            console.lineEnd();
        });
    case LongOption::unknown:
        return runProgram(host, messages,
                          [&] { endProgram(usageStatus, unknownOptionLine(program.name, firstArgument)); });
    case LongOption::dryRun:
    case LongOption::report:
    case LongOption::none:
        break;
    }
    // Help, version and an unknown option have returned by now, so they are answered even where a
    // refusal is set. A refusal ends with status 1, apart from usageStatus.
    if (refusal)
        return runProgram(host, messages, [&] { endProgram(1, std::string(program.name) + ": " + *refusal); });
    return std::nullopt;
}

} // namespace common
