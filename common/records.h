#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/area_names.h"
#include "common/counted_text.h"
#include "common/record_layouts.h"

namespace common {

// Each 2.0 layout as a typed record, its places and capacities taken from
// record_layouts.h: encode() giving exactly `size` bytes and decode()
// reading `size` bytes (a shorter input reads as zero bytes past its end).

// main.dat: the area directory, one record per area.
struct AreaRecord {
    static constexpr std::size_t size = areaLayout.size;
    CountedText<areaLayout.owner.capacity> owner;
    CountedText<areaLayout.name.capacity> name;
    std::int16_t msgCounter = 0;

    std::string encode() const;
    static AreaRecord decode(std::string_view bytes);
    bool operator==(const AreaRecord &) const = default;
};

// main2.dat: the day each area was created.
struct AreaDateRecord {
    static constexpr std::size_t size = areaDateLayout.size;
    CountedText<areaDateLayout.created.capacity> created;

    std::string encode() const;
    static AreaDateRecord decode(std::string_view bytes);
    bool operator==(const AreaDateRecord &) const = default;
};

// maint.dat: the maintenance settings, one record.
struct MaintSettings {
    static constexpr std::size_t size = settingsLayout.size;
    std::array<std::uint8_t, settingsLayout.exempt.count> exempt{}; // area n at index n-1; nonzero protects
    std::int16_t inactiveDays = 30;
    std::int16_t maxDays = 0;

    // Writers write only 0 or 1 for the flags.
    std::string encode() const;
    static MaintSettings decode(std::string_view bytes);
    bool operator==(const MaintSettings &) const = default;
};

// user.dat
struct UserRecord {
    static constexpr std::size_t size = userLayout.size;
    CountedText<userLayout.loginName.capacity> loginName;
    CountedText<userLayout.displayName.capacity> displayName;
    std::uint16_t extra1 = 0;
    std::uint16_t extra2 = 0;
    CountedText<userLayout.lastCall.capacity> lastCall;
    std::array<std::uint16_t, userLayout.areaWords.count> areaWords{}; // area n at index n-1

    std::string encode() const;
    static UserRecord decode(std::string_view bytes);
    bool operator==(const UserRecord &) const = default;
};

// msg<letter>.dat: one message.
struct MessageRecord {
    static constexpr std::size_t size = messageLayout.size;
    CountedText<messageLayout.from.capacity> from;
    CountedText<messageLayout.stamp.capacity> stamp;
    std::int16_t number = 0; // -1 in an empty base's placeholder
    std::array<CountedText<messageLayout.lines.capacity>, messageLayout.lines.count> lines; // line k at index k-1
    CountedText<messageLayout.to->capacity> to;

    std::string encode() const;
    static MessageRecord decode(std::string_view bytes);
    bool operator==(const MessageRecord &) const = default;
};

// The text of the one character 255: an area slot never used.
inline const std::string vacantMark(1, '\xFF');

// Gives `bytes` padded with zero bytes (or cut) to `size`.
std::string fitted(std::string_view bytes, std::size_t size);

} // namespace common
