#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/counted_text.h"
#include "common/records.h"

namespace kslift {

// The previous version had areas 1 to 8 ("a" to "h").
constexpr int previousAreaCount = 8;

// The layouts of the previous version, which only the upgrade reads. Each:
// its size, decode() reading `size` bytes (a shorter input reads as zero
// bytes past its end) and lengthsFit() telling whether every length byte
// of a record's texts lies within its capacity.

// The previous user.dat: the 2.0 record cut after the words of areas 1 to
// 8, so it decodes as a 2.0 record whose words of areas 9 to 16 are 0.
struct UserRecordV1 {
    static constexpr std::size_t size = 89;
    common::UserRecord record;

    static UserRecordV1 decode(std::string_view bytes);
    static bool lengthsFit(std::string_view bytes);
    bool operator==(const UserRecordV1 &) const = default;
};

// The previous main.dat: eight areas with names of up to 36 characters.
struct AreaRecordV1 {
    static constexpr std::size_t size = 70;
    common::CountedText<30> owner;
    common::CountedText<36> name;
    std::int16_t msgCounter = 0;

    static AreaRecordV1 decode(std::string_view bytes);
    static bool lengthsFit(std::string_view bytes);
    bool operator==(const AreaRecordV1 &) const = default;
};

// The previous msg<letter>.dat: the 2.0 record cut before its addressee,
// so it decodes as a 2.0 record with an empty `to`.
struct MessageRecordV1 {
    static constexpr std::size_t size = 1189;
    common::MessageRecord record;

    static MessageRecordV1 decode(std::string_view bytes);
    static bool lengthsFit(std::string_view bytes);
    bool operator==(const MessageRecordV1 &) const = default;
};

} // namespace kslift
