#include "common/long_option.h"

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

} // namespace common
