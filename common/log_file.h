#pragma once

#include <optional>
#include <string_view>

#include "platform/directory.h"

namespace common {

// Appends one line, ended by CR LF, to log.txt, creating the file when it
// does not exist. Gives why the line did not reach the file, or nothing
// when it did: a log.txt that this call created is then removed again, one
// that existed is cut back to what it held.
std::optional<platform::FileFailure> appendLogLine(platform::Directory &files, std::string_view line);

} // namespace common
