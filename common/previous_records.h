#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/counted_text.h"

namespace common {

// The layouts of the previous version, which only the upgrade reads. Each:
// its fields, its size, decode() reading `size` bytes (a shorter input reads
// as zero bytes past its end) and lengthsFit() telling whether every length
// byte of a record's texts lies within its capacity.

// The previous user.dat: the 2.0 record without the words of areas 9 to 16.
struct UserRecordV1 {
    static constexpr std::size_t size = 89;
    CountedText<30> loginName;
    CountedText<30> displayName;
    std::uint16_t extra1 = 0;
    std::uint16_t extra2 = 0;
    CountedText<6> lastCall;
    std::array<std::uint16_t, 8> areaWords{}; // area n at index n-1

    static UserRecordV1 decode(std::string_view bytes);
    static bool lengthsFit(std::string_view bytes);
    bool operator==(const UserRecordV1 &) const = default;
};

// The previous main.dat: eight areas with names of up to 36 characters.
struct AreaRecordV1 {
    static constexpr std::size_t size = 70;
    CountedText<30> owner;
    CountedText<36> name;
    std::int16_t msgCounter = 0;

    static AreaRecordV1 decode(std::string_view bytes);
    static bool lengthsFit(std::string_view bytes);
    bool operator==(const AreaRecordV1 &) const = default;
};

// The previous msg<letter>.dat: the 2.0 record without its addressee.
struct MessageRecordV1 {
    static constexpr std::size_t size = 1189;
    static constexpr int lineCount = 15;
    CountedText<30> from;
    CountedText<15> stamp;
    std::int16_t number = 0;
    std::array<CountedText<75>, lineCount> lines; // line k at index k-1

    static MessageRecordV1 decode(std::string_view bytes);
    static bool lengthsFit(std::string_view bytes);
    bool operator==(const MessageRecordV1 &) const = default;
};

} // namespace common
