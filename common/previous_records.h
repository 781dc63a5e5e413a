#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/counted_text.h"
#include "common/record_layouts.h"
#include "common/records.h"

namespace common {

// The records of the previous version, which only the upgrade and ksdump
// read, with their places from record_layouts.h. Each: its size and
// decode() reading `size` bytes (a shorter input reads as zero bytes past
// its end).

// The previous user.dat: the 2.0 record cut after the words of areas 1 to
// 8, so it decodes as a 2.0 record whose words of areas 9 to 16 are 0.
struct UserRecordV1 {
    static constexpr std::size_t size = previousUserLayout.size;
    UserRecord record;

    static UserRecordV1 decode(std::string_view bytes);
    bool operator==(const UserRecordV1 &) const = default;
};

// The previous main.dat: eight areas with names of up to 36 characters.
struct AreaRecordV1 {
    static constexpr std::size_t size = previousAreaLayout.size;
    CountedText<previousAreaLayout.owner.capacity> owner;
    CountedText<previousAreaLayout.name.capacity> name;
    std::int16_t msgCounter = 0;

    static AreaRecordV1 decode(std::string_view bytes);
    bool operator==(const AreaRecordV1 &) const = default;
};

// The previous msg<letter>.dat: the 2.0 record cut before its addressee,
// so it decodes as a 2.0 record with an empty `to`.
struct MessageRecordV1 {
    static constexpr std::size_t size = previousMessageLayout.size;
    MessageRecord record;

    static MessageRecordV1 decode(std::string_view bytes);
    bool operator==(const MessageRecordV1 &) const = default;
};

} // namespace common
