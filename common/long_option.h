#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace common {

// A first argument that begins with "-" is an option and never the
// maintenance event or any other of the DOS-era meanings: a Unix hand's
// "-h" must not start a night. A DOS batch file passes "/" switches, so
// nothing there begins with "-".
enum class LongOption { none, help, version, dryRun, report, unknown };

// `none` when `firstArgument` does not begin with "-". "--dry-run" and
// "--report" are known only where `nightOptionsKnown`; "-", "--" and every
// short option ("-h") are unknown, like any other.
LongOption readLongOption(std::string_view firstArgument, bool nightOptionsKnown);

// What KSWEEP20's arguments ask for. A first argument that does not begin
// with "-" keeps its DOS-era meaning, whatever follows (`none`); one that
// begins with a single "-" is unknown. After a
// long option every further argument that begins with "--" is read too:
// "--json" goes with "--dry-run" or "--report", in either order; "--help"
// and "--version" answer where they come, what follows unread; any other is
// unknown. Further arguments without "--" are ignored, as they always were.
struct LongOptions {
    LongOption option = LongOption::none;
    bool json = false;
    // For `unknown`: the line for standard error.
    std::string refusal;
};
LongOptions readLongOptions(std::span<const std::string> arguments, std::string_view program);

// "KSWEEP20: unknown option '--x'; try 'KSWEEP20 --help'"
std::string unknownOptionLine(std::string_view program, std::string_view option);
// "KSWEEP20 2.0.0"
std::string versionLine(std::string_view program, std::string_view version);

// The exit status of an unknown option.
constexpr int usageStatus = 2;

// What a program answers before any work: its usage, its version, an
// unknown long option, or `refusal` (why it must not work in this
// directory). Gives the exit status when the program ends there; nothing
// when its run is to go on (no long option, --dry-run or --report).
struct ProgramText {
    std::string_view name;
    std::span<const char *const> usage;
    std::string_view version;
};
std::optional<int> answerBeforeRun(platform::Host &host, const ProgramText &program, LongOption option,
                                   std::string_view firstArgument, const std::optional<std::string> &refusal);

} // namespace common
