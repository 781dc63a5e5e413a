#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kslift/replacement_file.h"
#include "platform/directory.h"

namespace kslift {

// How one file's records change: the two record sizes, and one record's
// bytes in the previous layout to its bytes in the 2.0 layout, written in
// place, every text stored as the 2.0 encoder stores it (the bytes past
// its length 0). user.dat: the login name upper-cased, the display name
// without its trailing blanks, the words of areas 9 to 16 zero. main.dat:
// a name keeps its first 32 characters. msg<letter>.dat: addressed to
// "All".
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
// `copy` is discarded and the failure given (the source's or the copy's);
// nothing when every record is written. The source is left open either way.
std::optional<platform::FileFailure> convertRecords(platform::File &source, ReplacementFile &copy, std::int64_t count,
                                                    const RecordConversion &conversion,
                                                    const std::function<void(std::int64_t)> &beforeRecord = nullptr);

} // namespace kslift
