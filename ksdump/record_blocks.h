#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "ksdump/problems.h"
#include "platform/directory.h"

namespace ksdump {

// About 512 KiB of whole records a read: few calls, and no more of a file
// in memory than that, however large it is.
inline std::int64_t recordsPerRead(std::size_t recordSize)
{
    return std::max<std::int64_t>(1, (512 * 1024) / static_cast<std::int64_t>(recordSize));
}

// What a file of `bytes` bytes is cut at, when its end cuts a record.
inline std::optional<std::string> cutNote(std::int64_t bytes, std::size_t recordSize)
{
    const auto size = static_cast<std::int64_t>(recordSize);
    if (bytes % size == 0)
        return std::nullopt;
    return "cut: the file ends " + plural(bytes % size, "byte", "bytes") + " into record " +
           std::to_string(bytes / size) + " of " + std::to_string(recordSize) + " bytes";
}

// Hands each whole record of a file of `bytes` bytes to `visit(index,
// bytes)`, in order, reading in large blocks; no more than the first
// `upTo` records. Notes a read error in `problems` (nothing more is read)
// and a record cut by the end of the file. A record the file no longer
// holds whole (it shrank) reads as zeros.
template <typename Visit>
void forEachRecord(platform::File &file, std::int64_t bytes, std::size_t recordSize, Problems &problems, Visit visit,
                   std::int64_t upTo = std::numeric_limits<std::int64_t>::max())
{
    const auto size = static_cast<std::int64_t>(recordSize);
    const std::int64_t whole = std::min(bytes / size, upTo);
    const std::int64_t perRead = recordsPerRead(recordSize);
    std::string block(static_cast<std::size_t>(std::min(whole, perRead) * size), '\0');
    for (std::int64_t first = 0; first < whole; first += perRead) {
        const std::int64_t count = std::min(perRead, whole - first);
        const auto wanted = static_cast<std::size_t>(count * size);
        std::size_t got = 0;
        while (got < wanted) {
            const std::int64_t n =
                file.readAt(first * size + static_cast<std::int64_t>(got), block.data() + got, wanted - got);
            if (n < 0) {
                problems.add("read error at record " + std::to_string(first + static_cast<std::int64_t>(got) / size));
                return;
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        std::memset(block.data() + got, 0, wanted - got);
        for (std::int64_t r = 0; r < count; ++r)
            visit(first + r, std::string_view(block.data() + r * size, recordSize));
    }
    if (auto cut = cutNote(bytes, recordSize))
        problems.add(std::move(*cut));
}

} // namespace ksdump
