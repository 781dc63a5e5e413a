#pragma once

#include <string_view>

namespace ksweep {

// How the program names itself on standard error and in its usage.
inline constexpr std::string_view programName = "KSWEEP20";

} // namespace ksweep
