#include "common/layout_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

namespace {

enum class Reading { fits, doesNotFit, unreadable };

// Whether every length byte of every whole record lies within its field;
// read about 512 KiB at a time.
template <typename RecordLayout>
Reading allLengthsFit(platform::File &file, std::int64_t records, const RecordLayout &layout)
{
    const auto size = static_cast<std::int64_t>(layout.size);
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
            if (!lengthsFit(layout, std::string_view(block.data() + r * size, layout.size)))
                return Reading::doesNotFit;
    }
    return Reading::fits;
}

// `fitting` when a reading found every length within its field, `otherwise`
// when not; nothing when the file could not be read.
std::optional<Layout> verdict(Reading reading, Layout fitting, Layout otherwise)
{
    if (reading == Reading::unreadable)
        return std::nullopt;
    return reading == Reading::fits ? fitting : otherwise;
}

// A file is taken as converted only when its size is a whole, non-zero
// number of new records and its texts read sensibly that way. A size that
// fits both layouts goes to the one whose texts alone read sensibly; in
// every other case the file is read in the previous layout.
template <typename RecordLayout>
std::optional<Layout> recognise(platform::File &file, const RecordLayout &previousLayout,
                                const RecordLayout &currentLayout)
{
    const std::int64_t bytes = file.size();
    if (bytes < 0)
        return std::nullopt;
    const auto current = static_cast<std::int64_t>(currentLayout.size);
    const auto previous = static_cast<std::int64_t>(previousLayout.size);
    if (bytes == 0 || bytes % current != 0)
        return Layout::previous;
    const Reading asCurrent = allLengthsFit(file, bytes / current, currentLayout);
    if (asCurrent != Reading::fits || bytes % previous != 0)
        return verdict(asCurrent, Layout::current, Layout::previous);
    return verdict(allLengthsFit(file, bytes / previous, previousLayout), Layout::previous, Layout::current);
}

} // namespace

std::optional<Layout> userFileLayout(platform::File &file)
{
    return recognise(file, previousUserLayout, userLayout);
}

std::optional<Layout> messageBaseLayout(platform::File &file)
{
    return recognise(file, previousMessageLayout, messageLayout);
}

} // namespace common
