#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/directory.h"

namespace common {

// Whole records in the file, any remainder ignored; -1 when the size
// cannot be taken.
std::int64_t recordCount(platform::File &file, std::size_t recordSize);

// Reads record `index`. A record that does not lie wholly inside the file
// reads as `recordSize` zero bytes. False only on an I/O error, which is
// never to be taken as an empty record.
bool readRecord(platform::File &file, std::int64_t index, std::size_t recordSize, std::string &out);

// Typed form: Record::size and Record::decode.
template <typename Record> bool readRecordAs(platform::File &file, std::int64_t index, Record &out)
{
    std::string bytes;
    if (!readRecord(file, index, Record::size, bytes))
        return false;
    out = Record::decode(bytes);
    return true;
}

bool writeRecord(platform::File &file, std::int64_t index, std::string_view bytes);

// Flush to disk and close a file that was written; false if either failed,
// in which case the record may not have reached the disk.
bool finishWritten(platform::File &file);

// Closes a file given up on, if it is still open, and lets it go.
void closeAndRelease(std::unique_ptr<platform::File> &file);

} // namespace common
