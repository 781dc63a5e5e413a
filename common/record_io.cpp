/*
 * Places fixed-size records in a file at index times record size, and closes files so that
 * failures are not lost.
 */
#include "common/record_io.h"

namespace common {

std::int64_t recordCount(platform::File &file, std::size_t recordSize)
{
    const std::int64_t bytes = file.size();
    if (bytes < 0)
        return -1;
    // With 100-byte records, 250 bytes count as 2.
    return bytes / static_cast<std::int64_t>(recordSize);
}

bool readRecord(platform::File &file, std::int64_t index, std::size_t recordSize, std::string &out)
{
    out.assign(recordSize, '\0');
    const std::int64_t got = file.readAt(index * static_cast<std::int64_t>(recordSize), out.data(), recordSize);
    if (got < 0)
        return false;
    // Bytes of a partial record are cleared too, so no half-filled record is decoded.
    if (static_cast<std::size_t>(got) < recordSize)
        out.assign(recordSize, '\0');
    return true;
}

bool writeRecord(platform::File &file, std::int64_t index, std::string_view bytes)
{
    // The length of `bytes` sets the offset, so it must be one whole record.
    return file.writeAt(index * static_cast<std::int64_t>(bytes.size()), bytes);
}

bool finishWritten(platform::File &file)
{
    const bool synced = file.sync();
    // Closed even when the sync failed, so the handle is not left open.
    const bool closed = file.close();
    return synced && closed;
}

void closeAndRelease(std::unique_ptr<platform::File> &file)
{
    if (file) {
        file->close();
        file.reset();
    }
}

} // namespace common
