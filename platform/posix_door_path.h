#pragma once

#include <optional>
#include <string>

namespace platform {

// The door's directory reached by its path, one component at a time from
// the root: a symbolic link on the way is followed only when it belongs to
// root or to the running account, so that another account's link never
// decides where the run works. On the way it is judged whether another
// account could change what the path leads to: a directory on it that
// such an account owns or may write (by mode or ACL), unless it is sticky
// and the entry on the path is root's; or a link on it of another account
// than root. Root keeps root only where nothing of that kind is found.
struct DoorPath {
    int fd = -1;                      // the directory (O_PATH), or -1
    std::string problem;              // why it could not be reached
    std::optional<std::string> other; // how another account could change the path
};

// Walks `path` (relative paths from the current directory's own path, as
// `currentDirectoryPath` gives it). The caller closes `fd`.
DoorPath walkDoorPath(const std::string &path);

// The path of the current directory to judge: the shell's $PWD when it is
// absolute and names the current directory (it keeps the links the shell
// went through, which the kernel's own path has resolved), else the
// kernel's path of it; empty when neither can be had.
std::string currentDirectoryPath();

// How another account could change the path to the current directory, as
// walkDoorPath judges it; also when $PWD leads elsewhere than the
// directory the run is in.
std::optional<std::string> currentPathWriter();

} // namespace platform
