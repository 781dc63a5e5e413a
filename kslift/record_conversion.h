#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/previous_records.h"
#include "common/records.h"
#include "kslift/replacement_file.h"
#include "platform/directory.h"

namespace kslift {

// One record of the previous layout in the 2.0 layout.
common::UserRecord convertUserRecord(const common::UserRecordV1 &old);
common::AreaRecord convertAreaRecord(const common::AreaRecordV1 &old);
common::MessageRecord convertMessageRecord(const common::MessageRecordV1 &old);

// How one file's records change: the two record sizes, and one record's
// bytes in the previous layout to its bytes in the 2.0 layout, written in
// place, exactly as decoding, converting and encoding the record gives.
struct RecordConversion {
    std::size_t previousSize;
    std::size_t currentSize;
    void (*convert)(const char *previous, char *current);
};

extern const RecordConversion userConversion;
extern const RecordConversion areaConversion;
extern const RecordConversion messageConversion;

// Reads records 0 to count-1 of `source` in large blocks, converts each
// and writes it as the same record of `copy`, block by block;
// `beforeRecord`, when given, is told each record's number in order, the
// first of a block before the block is read. On a failed read or write
// `copy` is discarded and false given; the source is left open either way.
bool convertRecords(platform::File &source, ReplacementFile &copy, std::int64_t count,
                    const RecordConversion &conversion,
                    const std::function<void(std::int64_t)> &beforeRecord = nullptr);

} // namespace kslift
