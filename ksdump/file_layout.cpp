#include "ksdump/file_layout.h"

#include <algorithm>
#include <string>

#include "common/record_io.h"
#include "common/record_layouts.h"

namespace ksdump {

namespace {

// How many of the first records of a file of `bytes` bytes, and its last
// one, have a text longer than its field in `shape`; nothing on a read
// error.
std::optional<std::int64_t> damagedAmongFirstAndLast(platform::File &file, std::int64_t bytes, const RecordShape &shape)
{
    constexpr std::int64_t first = 16;
    const std::int64_t whole = bytes / static_cast<std::int64_t>(shape.size);
    std::int64_t damaged = 0;
    std::string record;
    for (std::int64_t r = 0; r < whole; r = r + 1 < first ? r + 1 : std::max(r + 1, whole - 1)) {
        if (!common::readRecord(file, r, shape.size, record))
            return std::nullopt;
        damaged += shape.firstOverlong(record) ? 1 : 0;
    }
    return damaged;
}

std::optional<Layout> byOwnBytes(platform::File &file, std::int64_t bytes, const DoorFile &door,
                                 std::optional<Layout> doorLayout)
{
    const auto asPrevious = damagedAmongFirstAndLast(file, bytes, *door.previous);
    const auto asCurrent = damagedAmongFirstAndLast(file, bytes, *door.current);
    if (!asPrevious || !asCurrent)
        return std::nullopt;
    if (*asPrevious != *asCurrent)
        return *asPrevious < *asCurrent ? Layout::previous : Layout::current;
    return doorLayout.value_or(Layout::current);
}

// main.dat: by its count of records first, as the programs tell it.
std::optional<Layout> areaFileLayout(platform::File &file, std::int64_t bytes, const DoorFile &door)
{
    if (bytes / static_cast<std::int64_t>(door.current->size) == common::areaCount)
        return Layout::current;
    if (bytes / static_cast<std::int64_t>(door.previous->size) == common::previousAreaCount)
        return Layout::previous;
    return byOwnBytes(file, bytes, door, std::nullopt);
}

std::optional<Layout> recordFileLayout(platform::File &file, std::int64_t bytes, const DoorFile &door,
                                       std::optional<Layout> doorLayout)
{
    if (bytes == 0)
        return doorLayout.value_or(Layout::current);
    const bool fitsPrevious = bytes % static_cast<std::int64_t>(door.previous->size) == 0;
    const bool fitsCurrent = bytes % static_cast<std::int64_t>(door.current->size) == 0;
    if (fitsCurrent != fitsPrevious)
        return fitsCurrent ? Layout::current : Layout::previous;
    if (fitsCurrent)
        return door.whenBothFit(file);
    return byOwnBytes(file, bytes, door, doorLayout);
}

} // namespace

std::optional<Layout> layoutOf(platform::File &file, std::int64_t bytes, const FileKind &kind,
                               std::optional<Layout> doorLayout)
{
    if (kind.layout)
        return kind.layout;
    const DoorFile &door = *kind.file;
    // The upgrade deletes main2.dat and maint.dat; only their 2.0 form is known.
    if (!door.previous)
        return Layout::current;
    if (door.recordPerArea)
        return areaFileLayout(file, bytes, door);
    return recordFileLayout(file, bytes, door, doorLayout);
}

} // namespace ksdump
