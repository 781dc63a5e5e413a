#pragma once

#include <string_view>

#include "platform/host.h"

namespace kslift {

// KSLIFT20 as a whole: a long option, or the upgrade, which ignores its
// arguments. Gives the exit status.
int runKsliftProgram(platform::Host &host, std::string_view firstArgument, std::string_view version);

} // namespace kslift
