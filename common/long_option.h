#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace common {

// A first argument that begins with "--" is a long option and never the
// maintenance event or any other of the DOS-era meanings.
enum class LongOption { none, help, version, dryRun, unknown };

// `none` when `firstArgument` does not begin with "--". "--dry-run" is
// known only where `dryRunKnown`; "--" alone is unknown, like any other.
LongOption readLongOption(std::string_view firstArgument, bool dryRunKnown);

// "KSWEEP20: unknown option '--x'; try 'KSWEEP20 --help'"
std::string unknownOptionLine(std::string_view program, std::string_view option);

// The exit status of an unknown option.
constexpr int usageStatus = 2;

// What a program answers before any work: its usage, its version, an
// unknown long option, or `refusal` (why it must not work in this
// directory). Gives the exit status when the program ends there; nothing
// when its run is to go on (no long option, or --dry-run).
struct ProgramText {
    std::string_view name;
    std::span<const char *const> usage;
    std::string_view version;
};
std::optional<int> answerBeforeRun(platform::Host &host, const ProgramText &program, LongOption option,
                                   std::string_view firstArgument, const std::optional<std::string> &refusal);

} // namespace common
