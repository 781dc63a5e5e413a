#pragma once

#include <string>
#include <string_view>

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

} // namespace common
