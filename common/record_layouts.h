#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "common/area_names.h"
#include "common/byte_order.h"
#include "common/counted_text.h"

namespace common {

// One table of fields for each record layout of the door's files, 2.0 and
// previous: every offset and capacity is written here and nowhere else.
// The typed records (records.h, previous_records.h), the upgrade's byte
// conversion, the owner scan, ksdump and the door generator all take their
// places from these tables. (The previous maint.dat, which no program reads,
// has its table beside the door generator.)

// Which version's layouts a file is in.
enum class Layout { previous, current };

// The previous version had areas 1 to 8 ("a" to "h").
inline constexpr int previousAreaCount = 8;

// A CountedText: its length byte at `offset`, then `capacity` characters.
struct TextField {
    std::size_t offset;
    std::size_t capacity;
    const char *name;
    std::size_t item = 0; // its place in a run of texts, from 1; 0 for a lone text

    constexpr std::size_t end() const { return offset + 1 + capacity; }
};

// A 16-bit integer, least significant byte first; two's complement where
// `isSigned` (int16At), else unsigned (wordAt).
struct WordField {
    std::size_t offset;
    const char *name;
    bool isSigned = false;

    constexpr std::size_t end() const { return offset + 2; }
};

// `count` 16-bit words, one after the other; word i (from 0) at at(i).
struct WordRun {
    std::size_t offset;
    std::size_t count;
    const char *name;

    constexpr std::size_t at(std::size_t i) const { return offset + 2 * i; }
    constexpr std::size_t end() const { return at(count); }
};

// `count` texts of one capacity, one after the other; text k (from 0) is
// at(k), named `name` with its place.
struct TextRun {
    std::size_t offset;
    std::size_t count;
    std::size_t capacity;
    const char *name;

    constexpr TextField at(std::size_t k) const { return {offset + k * (capacity + 1), capacity, name, k + 1}; }
    constexpr std::size_t end() const { return at(count).offset; }
};

// `count` single bytes, one after the other.
struct ByteRun {
    std::size_t offset;
    std::size_t count;
    const char *name;

    constexpr std::size_t end() const { return offset + count; }
};

// Each layout lists its fields in record order in forEachField.

// main.dat: the area directory, one record per area.
struct AreaLayout {
    std::size_t size;
    TextField owner;
    TextField name;
    WordField msgCounter;

    template <typename Visit> constexpr void forEachField(Visit visit) const
    {
        visit(owner);
        visit(name);
        visit(msgCounter);
    }
};

// main2.dat: the day each area was created.
struct AreaDateLayout {
    std::size_t size;
    TextField created;

    template <typename Visit> constexpr void forEachField(Visit visit) const { visit(created); }
};

// maint.dat: the maintenance settings, one record.
struct SettingsLayout {
    std::size_t size;
    ByteRun exempt; // area n at index n-1
    WordField inactiveDays;
    WordField maxDays;

    template <typename Visit> constexpr void forEachField(Visit visit) const
    {
        visit(exempt);
        visit(inactiveDays);
        visit(maxDays);
    }
};

// user.dat
struct UserLayout {
    std::size_t size;
    TextField loginName;
    TextField displayName;
    WordField extra1;
    WordField extra2;
    TextField lastCall;
    WordRun areaWords; // area n at index n-1

    template <typename Visit> constexpr void forEachField(Visit visit) const
    {
        visit(loginName);
        visit(displayName);
        visit(extra1);
        visit(extra2);
        visit(lastCall);
        visit(areaWords);
    }
};

// msg<letter>.dat: one message.
struct MessageLayout {
    std::size_t size;
    TextField from;
    TextField stamp;
    WordField number;
    TextRun lines; // line k at index k-1
    std::optional<TextField> to;

    template <typename Visit> constexpr void forEachField(Visit visit) const
    {
        visit(from);
        visit(stamp);
        visit(number);
        visit(lines);
        if (to)
            visit(*to);
    }
};

inline constexpr AreaLayout areaLayout{
    .size = 66,
    .owner = {0, 30, "owner"},
    .name = {31, 32, "name"},
    .msgCounter = {64, "msgCounter", true},
};

inline constexpr AreaDateLayout areaDateLayout{
    .size = 7,
    .created = {0, 6, "created"},
};

inline constexpr SettingsLayout settingsLayout{
    .size = 20,
    .exempt = {0, areaCount, "exempt"},
    .inactiveDays = {16, "inactiveDays", true},
    .maxDays = {18, "maxDays", true},
};

inline constexpr UserLayout userLayout{
    .size = 105,
    .loginName = {0, 30, "loginName"},
    .displayName = {31, 30, "displayName"},
    .extra1 = {62, "extra1"},
    .extra2 = {64, "extra2"},
    .lastCall = {66, 6, "lastCall"},
    .areaWords = {73, areaCount, "areaWords"},
};

inline constexpr MessageLayout messageLayout{
    .size = 1220,
    .from = {0, 30, "from"},
    .stamp = {31, 15, "stamp"},
    .number = {47, "number", true},
    .lines = {49, 15, 75, "line"},
    .to = TextField{1189, 30, "to"},
};

// The previous layouts, which only the upgrade and ksdump read.

// The previous user.dat: the 2.0 record cut after the words of areas 1 to 8.
inline constexpr UserLayout previousUserLayout = [] {
    UserLayout layout = userLayout;
    layout.areaWords.count = previousAreaCount;
    layout.size = layout.areaWords.end();
    return layout;
}();

// The previous main.dat: eight areas with names of up to 36 characters.
inline constexpr AreaLayout previousAreaLayout{
    .size = 70,
    .owner = areaLayout.owner,
    .name = {areaLayout.name.offset, 36, "name"},
    .msgCounter = {68, "msgCounter", true},
};

// The previous msg<letter>.dat: the 2.0 record cut before its addressee.
inline constexpr MessageLayout previousMessageLayout{
    .size = messageLayout.to->offset,
    .from = messageLayout.from,
    .stamp = messageLayout.stamp,
    .number = messageLayout.number,
    .lines = messageLayout.lines,
    .to = std::nullopt,
};

// Hands every text of the layout to `visit` in record order, each text of
// a run on its own.
template <typename RecordLayout, typename Visit> constexpr void forEachText(const RecordLayout &layout, Visit visit)
{
    layout.forEachField([&](const auto &field) {
        using Field = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, TextField>) {
            visit(field);
        } else if constexpr (std::is_same_v<Field, TextRun>) {
            for (std::size_t k = 0; k < field.count; ++k)
                visit(field.at(k));
        }
    });
}

// Whether the fields lie one after the other from offset 0 to the
// record's end, as every layout of the door packs them.
template <typename RecordLayout> constexpr bool packed(const RecordLayout &layout)
{
    std::size_t next = 0;
    bool gapless = true;
    layout.forEachField([&](const auto &field) {
        gapless = gapless && field.offset == next;
        next = field.end();
    });
    return gapless && next == layout.size;
}

static_assert(packed(areaLayout) && packed(areaDateLayout) && packed(settingsLayout) && packed(userLayout) &&
              packed(messageLayout));
static_assert(packed(previousAreaLayout) && packed(previousUserLayout) && packed(previousMessageLayout));

// The first text of `record` whose length byte exceeds its capacity, or
// nothing when every length fits; a text past the end of `record` fits.
template <typename RecordLayout>
std::optional<TextField> firstOverlongText(const RecordLayout &layout, std::string_view record)
{
    std::optional<TextField> overlong;
    forEachText(layout, [&](const TextField &field) {
        if (!overlong && field.offset < record.size() &&
            !storedLengthFits(record.data() + field.offset, field.capacity))
            overlong = field;
    });
    return overlong;
}

// Whether every length byte of a record's texts lies within its capacity,
// which tells the layouts of a file apart.
template <typename RecordLayout> bool lengthsFit(const RecordLayout &layout, std::string_view record)
{
    return !firstOverlongText(layout, record);
}

// The fields of a record's bytes, read and written as the typed records
// read and write them.
inline std::string_view textAt(const char *record, const TextField &field)
{
    return storedText(record + field.offset, field.capacity);
}
inline void putText(char *record, const TextField &field, std::string_view text)
{
    storeText(record + field.offset, text, field.capacity);
}
inline std::uint16_t wordAt(const char *record, const WordField &field)
{
    return getWord(record + field.offset);
}
inline std::int16_t int16At(const char *record, const WordField &field)
{
    return getInt16(record + field.offset);
}
inline void putWord(char *record, const WordField &field, std::uint16_t value)
{
    putWord(record + field.offset, value);
}
inline void putInt16(char *record, const WordField &field, std::int16_t value)
{
    putInt16(record + field.offset, value);
}

} // namespace common
