#pragma once

#include <string>

namespace platform {

// Whether the account a night in `folder` works as may access `path` (a
// name in it, or the folder itself) for `access` (W_OK, W_OK | X_OK): the
// account running now when it owns the folder, as root after taking the
// owner's identity, or root in its own folder, does; asked exactly, ACLs
// and a read-only mount included. Another account (a monitor previewing
// the night) is answered for the folder's owner, from the mode bits and
// the owner's groups, and a read-only mount. errno says why not.
bool nightAccountMay(const std::string &folder, const std::string &path, int access);

} // namespace platform
