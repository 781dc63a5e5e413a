#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace common {

// The bytes written over a file that is otherwise read through: the ranges
// written, the size now, and how much of the file beneath still shows (a
// truncation hides what lay past it, even when the file grows again). So a
// preview keeps what a run wrote, never a copy of the file.
class WrittenRanges {
public:
    // `beneathSize`: the size of the file beneath when the first change
    // came (0 for a file made from nothing).
    explicit WrittenRanges(std::int64_t beneathSize) : size_(beneathSize), beneath_(beneathSize) {}

    std::int64_t size() const { return size_; }
    // As pwrite(2): a gap before `offset` reads as zeros.
    void write(std::int64_t offset, std::string_view bytes);
    // As ftruncate(2): what lay past `size` is gone, a longer file reads
    // zeros past the old end.
    void truncate(std::int64_t size);

    // Reads the file beneath, at an offset, into a buffer: the count read
    // (short at its end) or -1 on an error.
    using ReadBeneath = std::function<std::int64_t(std::int64_t, char *, std::size_t)>;
    // Up to `length` bytes at `offset` (>= 0) as the file now reads: the
    // count, 0 at the end, or -1 when `beneath` failed.
    std::int64_t read(std::int64_t offset, char *buffer, std::size_t length, const ReadBeneath &beneath) const;

    // The bytes held, for the tests: offset and bytes of each range.
    const std::map<std::int64_t, std::string> &ranges() const { return ranges_; }

private:
    // Disjoint and never adjacent: a write that touches a range joins it.
    std::map<std::int64_t, std::string> ranges_;
    std::int64_t size_;
    std::int64_t beneath_; // the file beneath shows below this offset
};

} // namespace common
