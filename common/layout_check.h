#pragma once

#include <optional>

#include "common/record_layouts.h"
#include "platform/directory.h"

namespace common {

// Which layout a file is in, so that a run of the upgrade after an
// interrupted one skips what is already converted, and ksdump shows a file
// as what it is. Nothing when the file cannot be read.

// user.dat: 89-byte or 105-byte records.
std::optional<Layout> userFileLayout(platform::File &file);
// msg<letter>.dat: 1189-byte or 1220-byte records.
std::optional<Layout> messageBaseLayout(platform::File &file);

} // namespace common
