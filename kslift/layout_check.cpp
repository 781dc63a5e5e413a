#include "kslift/layout_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/record_io.h"
#include "common/records.h"
#include "kslift/previous_records.h"

namespace kslift {

namespace {

using LengthCheck = bool (*)(std::string_view);

enum class Reading { fits, doesNotFit, unreadable };

// Whether every length byte of every whole record lies within its field;
// read about 512 KiB at a time.
Reading allLengthsFit(platform::File &file, std::int64_t records, std::size_t recordSize, LengthCheck fits)
{
    const auto size = static_cast<std::int64_t>(recordSize);
    const std::int64_t perBlock = std::max<std::int64_t>(1, 512 * 1024 / size);
    std::string block(static_cast<std::size_t>(perBlock * size), '\0');
    for (std::int64_t first = 0; first < records; first += perBlock) {
        const std::int64_t count = std::min(perBlock, records - first);
        const std::int64_t got = file.readAt(first * size, block.data(), static_cast<std::size_t>(count * size));
        if (got < 0)
            return Reading::unreadable;
        // A record that does not lie wholly inside the file reads as zeros.
        const std::int64_t whole = std::min(count, got / size);
        std::memset(block.data() + whole * size, 0, static_cast<std::size_t>((count - whole) * size));
        for (std::int64_t r = 0; r < count; ++r)
            if (!fits(std::string_view(block.data() + r * size, recordSize)))
                return Reading::doesNotFit;
    }
    return Reading::fits;
}

// A file is taken as converted only when its size is a whole, non-zero
// number of new records and its texts read sensibly that way. A size that
// fits both layouts goes to the one whose texts alone read sensibly; in
// every other case the file is read in the previous layout.
Layout recognise(platform::File &file, std::size_t previousSize, LengthCheck previousFits, std::size_t currentSize,
                 LengthCheck currentFits)
{
    const std::int64_t bytes = file.size();
    if (bytes < 0)
        return Layout::unreadable;
    const auto current = static_cast<std::int64_t>(currentSize);
    const auto previous = static_cast<std::int64_t>(previousSize);
    if (bytes == 0 || bytes % current != 0)
        return Layout::previous;
    const Reading asCurrent = allLengthsFit(file, bytes / current, currentSize, currentFits);
    if (asCurrent != Reading::fits)
        return asCurrent == Reading::unreadable ? Layout::unreadable : Layout::previous;
    if (bytes % previous != 0)
        return Layout::current;
    const Reading asPrevious = allLengthsFit(file, bytes / previous, previousSize, previousFits);
    if (asPrevious != Reading::fits)
        return asPrevious == Reading::unreadable ? Layout::unreadable : Layout::current;
    return Layout::previous;
}

} // namespace

Layout userFileLayout(platform::File &file)
{
    return recognise(file, UserRecordV1::size, UserRecordV1::lengthsFit, common::UserRecord::size,
                     common::UserRecord::lengthsFit);
}

Layout messageBaseLayout(platform::File &file)
{
    return recognise(file, MessageRecordV1::size, MessageRecordV1::lengthsFit, common::MessageRecord::size,
                     common::MessageRecord::lengthsFit);
}

} // namespace kslift
