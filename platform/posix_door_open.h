#pragma once

#include <string>

namespace platform {

// Opens the existing door file `name` of `folder` with `flags` (O_RDONLY or
// O_RDWR, and the like), only if it is a regular file, never creating it.
// What the name finds is looked at before it is opened, so that a FIFO, a
// device or a socket is never opened (a device's driver runs at its open),
// and what was opened is checked to be what was looked at (EAGAIN when the
// name changed in between). A symbolic link is followed only when it
// belongs to the account the program runs as: the account's own link points
// where that account chose. A link of any other account counts as a file
// that cannot be opened (ELOOP), since it may point at a file of the running
// account's that its owner could not reach. Gives the descriptor, or -1
// with errno set.
int openDoorFile(const std::string &folder, const std::string &name, int flags);

// Opens the regular file `path` with `flags`, never following a link at its
// last component, with the same look before and check after. -1 with errno.
int openRegularFile(const std::string &path, int flags);

} // namespace platform
