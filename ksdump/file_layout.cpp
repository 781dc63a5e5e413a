/*
 * Decides which of two record layouts a file is in, trying the cheapest evidence first: a layout
 * fixed by the name, then the size, then the texts inside. Where the size settles nothing,
 * byOwnBytes reads sample records under both layouts and prefers the one with fewer damaged texts.
 * An empty result stands for a read error, not for doubt: doubt ends in the door's layout or the
 * current one.
 */
#include "ksdump/file_layout.h"

#include <algorithm>
#include <string>

#include "common/layout_check.h"
#include "common/record_io.h"
#include "common/record_layouts.h"

namespace ksdump {

namespace {

// How many of the first records of a file of `bytes` bytes, and its last
// one, have a text longer than its field in `layout`; nothing on a read
// error.
template <typename RecordLayout>
std::optional<std::int64_t> damagedAmongFirstAndLast(platform::File &file, std::int64_t bytes,
                                                     const RecordLayout &layout)
{
    constexpr std::int64_t first = 16;
    const std::int64_t whole = bytes / static_cast<std::int64_t>(layout.size);
    std::int64_t damaged = 0;
    std::string record;
    // Walks records 0 to 15, then jumps to the last. With 100 records, 15 is followed by max(16,
    // 99) = 99, then by 100, which ends the loop; with 10, it stops after record 9. The max keeps
    // r rising when the last record was already among the first.
    for (std::int64_t r = 0; r < whole; r = r + 1 < first ? r + 1 : std::max(r + 1, whole - 1)) {
        if (!common::readRecord(file, r, layout.size, record))
            return std::nullopt;
        damaged += common::lengthsFit(layout, record) ? 0 : 1;
    }
    return damaged;
}

template <typename RecordLayout>
std::optional<Layout> byOwnBytes(platform::File &file, std::int64_t bytes, const RecordLayout &previous,
                                 const RecordLayout &current, std::optional<Layout> doorLayout)
{
    const auto asPrevious = damagedAmongFirstAndLast(file, bytes, previous);
    const auto asCurrent = damagedAmongFirstAndLast(file, bytes, current);
    if (!asPrevious || !asCurrent)
        return std::nullopt;
    // 3 damaged as previous against 1 as current gives current. Equal counts, as with a file too
    // short for one record of either layout, prove nothing and go to the door's layout.
    if (*asPrevious != *asCurrent)
        return *asPrevious < *asCurrent ? Layout::previous : Layout::current;
    return doorLayout.value_or(Layout::current);
}

template <typename RecordLayout>
std::optional<Layout> recordFileLayout(platform::File &file, std::int64_t bytes, const RecordLayout &previous,
                                       const RecordLayout &current, std::optional<Layout> doorLayout,
                                       std::optional<Layout> (*check)(platform::File &))
{
    // Zero is divisible by both sizes, so without this an empty file would go to check.
    if (bytes == 0)
        return doorLayout.value_or(Layout::current);
    const bool fitsPrevious = bytes % static_cast<std::int64_t>(previous.size) == 0;
    const bool fitsCurrent = bytes % static_cast<std::int64_t>(current.size) == 0;
    if (fitsCurrent != fitsPrevious)
        return fitsCurrent ? Layout::current : Layout::previous;
    if (fitsCurrent)
        return check(file);
    return byOwnBytes(file, bytes, previous, current, doorLayout);
}

} // namespace

std::optional<Layout> layoutOf(platform::File &file, std::int64_t bytes, const FileKind &kind,
                               std::optional<Layout> doorLayout)
{
    if (kind.layout)
        return kind.layout;
    switch (kind.kind) {
    case Kind::areas:
        // Division drops the remainder: 1056 to 1121 bytes count as sixteen 66-byte records, 560
        // to 629 as eight 70-byte ones, so the two tests cannot both hold.
        if (bytes / static_cast<std::int64_t>(common::areaLayout.size) == common::areaCount)
            return Layout::current;
        if (bytes / static_cast<std::int64_t>(common::previousAreaLayout.size) == common::previousAreaCount)
            return Layout::previous;
        // No door layout is passed, since this file is where it comes from; a tie gives the
        // current layout.
        return byOwnBytes(file, bytes, common::previousAreaLayout, common::areaLayout, std::nullopt);
    case Kind::users:
        return recordFileLayout(file, bytes, common::previousUserLayout, common::userLayout, doorLayout,
                                common::userFileLayout);
    case Kind::messages:
        return recordFileLayout(file, bytes, common::previousMessageLayout, common::messageLayout, doorLayout,
                                common::messageBaseLayout);
    case Kind::areaDates:
    case Kind::settings:
        break;
    }
    // The upgrade deletes both; only the 2.0 form is known.
    return Layout::current;
}

} // namespace ksdump
