#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/area_names.h"
#include "common/counted_text.h"

namespace common {

// Each layout: its fields, its size, encode() giving exactly `size` bytes and
// decode() reading `size` bytes (a shorter input reads as zero bytes past
// its end). The upgrade tells layouts apart by lengthsFit(): whether every
// length byte of a record's texts lies within its capacity.

// main.dat: the area directory, one record per area.
struct AreaRecord {
    static constexpr std::size_t size = 66;
    CountedText<30> owner;
    CountedText<32> name;
    std::int16_t msgCounter = 0;

    std::string encode() const;
    static AreaRecord decode(std::string_view bytes);
    bool operator==(const AreaRecord &) const = default;
};

// main2.dat: the day each area was created.
struct AreaDateRecord {
    static constexpr std::size_t size = 7;
    CountedText<6> created;

    std::string encode() const;
    static AreaDateRecord decode(std::string_view bytes);
    bool operator==(const AreaDateRecord &) const = default;
};

// maint.dat: the maintenance settings, one record.
struct MaintSettings {
    static constexpr std::size_t size = 20;
    std::array<std::uint8_t, areaCount> exempt{}; // area n at index n-1; nonzero protects
    std::int16_t inactiveDays = 30;
    std::int16_t maxDays = 0;

    // Writers write only 0 or 1 for the flags.
    std::string encode() const;
    static MaintSettings decode(std::string_view bytes);
    bool operator==(const MaintSettings &) const = default;
};

// user.dat
struct UserRecord {
    static constexpr std::size_t size = 105;
    CountedText<30> loginName;
    CountedText<30> displayName;
    std::uint16_t extra1 = 0;
    std::uint16_t extra2 = 0;
    CountedText<6> lastCall;
    std::array<std::uint16_t, areaCount> areaWords{}; // area n at index n-1

    std::string encode() const;
    static UserRecord decode(std::string_view bytes);
    static bool lengthsFit(std::string_view bytes);
    bool operator==(const UserRecord &) const = default;
};

// msg<letter>.dat: one message.
struct MessageRecord {
    static constexpr std::size_t size = 1220;
    static constexpr int lineCount = 15;
    CountedText<30> from;
    CountedText<15> stamp;
    std::int16_t number = 0;                      // -1 in an empty base's placeholder
    std::array<CountedText<75>, lineCount> lines; // line k at index k-1
    CountedText<30> to;

    std::string encode() const;
    static MessageRecord decode(std::string_view bytes);
    static bool lengthsFit(std::string_view bytes);
    bool operator==(const MessageRecord &) const = default;
};

// The text of the one character 255: an area slot never used.
inline const std::string vacantMark(1, '\xFF');

// Gives `bytes` padded with zero bytes (or cut) to `size`.
std::string fitted(std::string_view bytes, std::size_t size);

} // namespace common
