/*
 * Checks WrittenRanges, which holds written bytes by offset and lays them over a file it reads
 * through a callback. The tests compare both the merged view and the pieces held, since wrong
 * joining could still show the right text.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/written_ranges.h"

namespace {

// What the ranges show over `beneath`, whole.
std::string shown(const common::WrittenRanges &ranges, const std::string &beneath)
{
    // Starting from question marks makes any byte the read fails to fill stand out in the
    // comparison.
    std::string out(static_cast<std::size_t>(ranges.size()), '?');
    const auto read = [&](std::int64_t at, char *into, std::size_t n) -> std::int64_t {
        // Like a file, the callback gives 0 at or past the end and a short count when fewer bytes
        // remain.
        if (at >= static_cast<std::int64_t>(beneath.size()))
            return 0;
        const std::string part = beneath.substr(static_cast<std::size_t>(at), n);
        part.copy(into, part.size());
        return static_cast<std::int64_t>(part.size());
    };
    EXPECT_EQ(ranges.read(0, out.data(), out.size(), read), ranges.size());
    return out;
}

} // namespace

TEST(WrittenRanges, WritesJoinWhatTheyTouchAndReadOverTheFileBeneath)
{
    struct Write {
        std::int64_t at;
        std::string bytes;
    };
    struct Case {
        const char *what;
        std::vector<Write> writes;
        std::string shown;
        // Pieces are keyed by their start offset; those that touch or overlap become one, with the
        // later write on top.
        std::map<std::int64_t, std::string> held;
    };
    const std::string beneath = "abcdefghij";
    const std::vector<Case> cases = {
        {"one inside", {{2, "XY"}}, "abXYefghij", {{2, "XY"}}},
        {"apart", {{1, "X"}, {5, "Y"}}, "aXcdeYghij", {{1, "X"}, {5, "Y"}}},
        {"adjacent, joined", {{1, "X"}, {2, "Y"}}, "aXYdefghij", {{1, "XY"}}},
        {"over two and the gap", {{1, "X"}, {5, "Y"}, {0, "123456"}}, "123456ghij", {{0, "123456"}}},
        {"within an earlier one", {{1, "WXYZ"}, {2, "k"}}, "aWkYZfghij", {{1, "WkYZ"}}},
        {"across the end of one", {{1, "WX"}, {2, "pqr"}}, "aWpqrfghij", {{1, "Wpqr"}}},
        {"past the end, a gap of zeros", {{12, "Z"}}, std::string("abcdefghij\0\0Z", 13), {{12, "Z"}}},
        {"an empty write changes nothing", {{20, ""}}, "abcdefghij", {}},
    };
    for (const Case &c : cases) {
        common::WrittenRanges ranges(static_cast<std::int64_t>(beneath.size()));
        for (const Write &w : c.writes)
            ranges.write(w.at, w.bytes);
        EXPECT_EQ(shown(ranges, beneath), c.shown) << c.what;
        EXPECT_EQ(ranges.ranges(), c.held) << c.what;
    }
}

TEST(WrittenRanges, ATruncationHidesTheFileBeneathPastIt)
{
    const std::string beneath = "abcdefghij";
    common::WrittenRanges ranges(10);
    ranges.write(6, "XYZ");
    // Of "XYZ" at 6 to 8 only the X at 6 is below the new size of 7.
    ranges.truncate(7);
    EXPECT_EQ(shown(ranges, beneath), "abcdefX");
    ranges.truncate(4);
    // Writing at 6 grows the size to 7 again, but offsets 4 and 5 read as zeros: the "ef" beneath
    // stays hidden after the cut to 4.
    ranges.write(6, "Q");
    EXPECT_EQ(shown(ranges, beneath), std::string("abcd\0\0Q", 7));
    EXPECT_EQ(ranges.ranges(), (std::map<std::int64_t, std::string>{{6, "Q"}}));

    // A part-way read and one past the end; the file beneath shorter than
    // it was reads as zeros, a failing one as the failure.
    char part[3];
    const auto shorter = [](std::int64_t, char *, std::size_t) -> std::int64_t { return 0; };
    // Offsets 2 and 3 should come from the file, which now gives nothing, and 4 lies in the gap;
    // all three count as read.
    EXPECT_EQ(ranges.read(2, part, 3, shorter), 3);
    EXPECT_EQ(std::string(part, 3), std::string("\0\0\0", 3));
    EXPECT_EQ(ranges.read(7, part, 3, shorter), 0);
    const auto failing = [](std::int64_t, char *, std::size_t) -> std::int64_t { return -1; };
    EXPECT_EQ(ranges.read(0, part, 3, failing), -1);
}
