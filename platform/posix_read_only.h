#pragma once

#include <memory>
#include <string>

#include "platform/directory.h"

namespace platform {

// A file opened for reading only, for a program that must never change the
// door: the name it was found under, or why it could not be opened.
struct ReadOnlyOpen {
    std::unique_ptr<File> file;
    std::string foundName; // the name in the directory (letter case as found)
    std::string error;     // empty when `file` is open
};

// Opens `name` in `folder` read-only, never creating it. A name that does not
// exist finds a file differing only in letter case, as the programs do. Only
// a regular file is opened (a FIFO or a device could block or never end),
// and a link only when it is the running account's own (openDoorFile).
ReadOnlyOpen openReadOnly(const std::string &folder, const std::string &name);

} // namespace platform
