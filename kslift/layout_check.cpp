#include "kslift/layout_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/record_io.h"
#include "common/records.h"
#include "kslift/previous_records.h"

namespace kslift {

namespace {

using LengthCheck = bool (*)(std::string_view);

enum class Reading { fits, doesNotFit, unreadable };

// Whether every length byte of every whole record lies within its field.
Reading allLengthsFit(platform::File &file, std::int64_t records, std::size_t recordSize, LengthCheck fits)
{
    std::string bytes;
    for (std::int64_t r = 0; r < records; ++r) {
        if (!common::readRecord(file, r, recordSize, bytes))
            return Reading::unreadable;
        if (!fits(bytes))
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
