#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "platform/posix_calls.h"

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
// account's that its owner could not reach. A file opened for writing
// that has a second name is refused (EMLINK): that name may lie outside
// the door, on a file of the running account's (a hard link made where
// the kernel does not protect them), and a write in place would land
// there. Gives the descriptor, or -1 with errno set; `opened`, when given,
// gets the status the check after the open saw. The look and the open go
// through `calls`.
int openDoorFile(const std::string &folder, const std::string &name, int flags,
                 const PosixCalls &calls = *realPosixCalls(), struct stat *opened = nullptr);

// Opens the regular file `path` with `flags`, never following a link at its
// last component, with the same look before and check after. -1 with errno.
int openRegularFile(const std::string &path, int flags, const PosixCalls &calls = *realPosixCalls());

} // namespace platform
