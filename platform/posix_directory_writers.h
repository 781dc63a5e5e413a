#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

namespace platform {

// Who besides root may write the root-owned directory `folder` (whose
// status is `status`): through its mode or its ACL, every account, a named
// account, any group but root's, or root's group when it has a member
// other than root (listed in the group database, or an account whose
// primary group it is). Gives how, as
// "its ACL lets user bbs write it", or nothing when only root may write.
std::optional<std::string> nonRootWriter(const std::string &folder, const struct stat &status);

} // namespace platform
