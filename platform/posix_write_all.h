#pragma once

#include <string_view>

namespace platform {

// Writes all of `bytes` to `fd`, through interrupted and short writes.
// False when the descriptor fails. Uses only write(2), so a signal handler
// may call it.
bool writeAllTo(int fd, std::string_view bytes) noexcept;

} // namespace platform
