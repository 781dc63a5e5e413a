#pragma once

#include <cstdint>
#include <optional>

#include "ksdump/file_kind.h"
#include "platform/directory.h"

namespace ksdump {

// The layout of a door file, from its size, else from its own bytes:
//
// - main.dat: sixteen 66-byte records are 2.0, eight 70-byte ones the
//   previous layout (a remainder ignored, as the programs read it);
// - user.dat and a message base: a size of whole records of one layout
//   only is that layout; one that fits both goes to the upgrade's own test
//   of the texts (which reads the file);
// - a size that fits neither (a cut or damaged file): the layout in which
//   fewer of its records (the first ones and the last) have a text longer
//   than its field;
// - an empty file, or a tie: `doorLayout` (main.dat's) where it is known,
//   else 2.0.
//
// main2.dat and maint.dat have the 2.0 layout only; the upgrade's new files
// are named for theirs. Nothing on a read error.
std::optional<Layout> layoutOf(platform::File &file, std::int64_t bytes, const FileKind &kind,
                               std::optional<Layout> doorLayout);

} // namespace ksdump
