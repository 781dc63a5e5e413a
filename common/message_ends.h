#pragma once

#include <cstdint>
#include <optional>

#include "common/records.h"
#include "platform/directory.h"

namespace common {

// The two ends of an area's message base.
struct MessageEnds {
    std::int16_t record0Number = 0;     // `number` of record 0; 0 when there is none
    std::int64_t lastMessageIndex = -1; // record count minus 1; -1 when none
    MessageRecord lastRecord;           // meaningful when lastMessageIndex >= 0
};

// Reads msg<letter>.dat of `area` (1 to 16). A base that cannot be opened
// holds no record. Empty only when a read fails with an I/O error, which
// `failure` then describes.
std::optional<MessageEnds> readMessageEnds(platform::Directory &files, int area, platform::FileFailure &failure);

// The same facts from a base that is already open, for a writer that must
// place its record by the very file it writes to. The file stays open; on
// an I/O error it says why.
std::optional<MessageEnds> readMessageEnds(platform::File &file);

} // namespace common
