#pragma once

#include <string_view>

namespace common {

// The door's version as both programs' screens show it (the tools' own
// release is KESTLE_VERSION).
inline constexpr std::string_view doorVersionText = "v2.0";

} // namespace common
