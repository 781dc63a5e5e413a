#pragma once

#include <string_view>

namespace kslift {

// How the program names itself on standard error and in its usage.
inline constexpr std::string_view programName = "KSLIFT20";

} // namespace kslift
