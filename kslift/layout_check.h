#pragma once

#include "platform/directory.h"

namespace kslift {

// Which layout a file is in, so that a run after an interrupted one skips
// what is already converted.
enum class Layout { previous, current, unreadable };

// user.dat: 89-byte or 105-byte records.
Layout userFileLayout(platform::File &file);
// msg<letter>.dat: 1189-byte or 1220-byte records.
Layout messageBaseLayout(platform::File &file);

} // namespace kslift
