/*
 * Keeps the written bytes of a file as a map of separate ranges and lays them over the file
 * beneath when reading. Writes merge ranges, truncations cut them, and both keep the size that
 * bounds every read.
 */
#include "common/written_ranges.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace common {

void WrittenRanges::write(std::int64_t offset, std::string_view bytes)
{
    if (bytes.empty())
        return;
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
    std::int64_t start = offset;
    std::string joined(bytes);
    auto it = ranges_.lower_bound(offset);
    // lower_bound passes over a range that starts before `offset`, yet that range may reach into
    // the write or end right at it, so the one before is tried too.
    if (it != ranges_.begin()) {
        const auto before = std::prev(it);
        if (before->first + static_cast<std::int64_t>(before->second.size()) >= offset)
            it = before;
    }
    // Every range that overlaps or touches [offset, end) joins the new one;
    // what the write covers is the write's.
    while (it != ranges_.end() && it->first <= end) {
        const std::int64_t rangeStart = it->first;
        const std::int64_t rangeEnd = rangeStart + static_cast<std::int64_t>(it->second.size());
        // With "abcd" at 10, writing "XY" at 12 keeps "ab" in front and gives "abXY" at 10.
        if (rangeStart < start) {
            joined.insert(0, it->second, 0, static_cast<std::size_t>(start - rangeStart));
            start = rangeStart;
        }
        if (rangeEnd > end)
            joined.append(it->second, static_cast<std::size_t>(end - rangeStart), std::string::npos);
        // erase returns the next range, which keeps the loop valid while it removes.
        it = ranges_.erase(it);
    }
    ranges_.emplace(start, std::move(joined));
    size_ = std::max(size_, end);
}

void WrittenRanges::truncate(std::int64_t size)
{
    size_ = size;
    // This limit is never raised again. After cutting 100 bytes to 40 and growing back to 100,
    // bytes 40 to 99 read as zeros.
    beneath_ = std::min(beneath_, size);
    auto it = ranges_.lower_bound(size);
    ranges_.erase(it, ranges_.end());
    if (!ranges_.empty()) {
        // The ranges left all start below `size`, and as they are disjoint only the last can reach
        // past it.
        auto &[start, bytes] = *std::prev(ranges_.end());
        if (start + static_cast<std::int64_t>(bytes.size()) > size)
            bytes.resize(static_cast<std::size_t>(size - start));
    }
}

std::int64_t WrittenRanges::read(std::int64_t offset, char *buffer, std::size_t length,
                                 const ReadBeneath &beneath) const
{
    if (offset >= size_)
        return 0;
    const auto count =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(length), size_ - offset));
    const std::int64_t end = offset + static_cast<std::int64_t>(count);

    std::size_t got = 0;
    const std::int64_t shown = std::min(end, beneath_);
    // The reader beneath may return fewer bytes than asked, so it is called until the part that
    // shows is filled.
    while (offset + static_cast<std::int64_t>(got) < shown) {
        const std::int64_t n = beneath(offset + static_cast<std::int64_t>(got), buffer + got,
                                       static_cast<std::size_t>(shown - offset) - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break; // the file beneath is shorter now: zeros, as past any end
        got += static_cast<std::size_t>(n);
    }
    // Zeros first, written ranges over them afterwards, so that gaps need no handling of their
    // own.
    std::memset(buffer + got, 0, count - got);

    auto it = ranges_.upper_bound(offset);
    if (it != ranges_.begin())
        --it;
    for (; it != ranges_.end() && it->first < end; ++it) {
        const std::int64_t from = std::max(offset, it->first);
        const std::int64_t to = std::min(end, it->first + static_cast<std::int64_t>(it->second.size()));
        // The range stepped back to may end before `offset`, and then there is nothing to copy.
        if (from < to)
            std::memcpy(buffer + (from - offset), it->second.data() + (from - it->first),
                        static_cast<std::size_t>(to - from));
    }
    return static_cast<std::int64_t>(count);
}

} // namespace common
