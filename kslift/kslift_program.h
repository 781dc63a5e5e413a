#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/taken_identity.h"

namespace kslift {

// KSLIFT20 as a whole: a long option, or the upgrade, which ignores its
// arguments. Gives the exit status.
// `refusal`: why the program must not work in this directory (run as
// root where it may not); the long options that read nothing still answer.
// `identity`: the directory owner's, when root took it, for the reasons.
int runKsliftProgram(platform::Host &host, std::string_view firstArgument, std::string_view version,
                     const std::optional<std::string> &refusal = std::nullopt,
                     const std::optional<platform::TakenIdentity> &identity = std::nullopt);

} // namespace kslift
