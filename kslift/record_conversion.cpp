#include "kslift/record_conversion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "common/record_layouts.h"
#include "platform/letter_case.h"

namespace kslift {

namespace {

using common::TextField;
using common::WordField;

// A text of the previous record as the same text of the 2.0 one: its
// length cut to both capacities, every byte past it 0.
void copyText(const char *in, const TextField &from, char *out, const TextField &to)
{
    common::putText(out, to, common::textAt(in, from));
}

void copyWord(const char *in, const WordField &from, char *out, const WordField &to)
{
    common::putWord(out, to, common::wordAt(in, from));
}

void convertUserBytes(const char *in, char *out)
{
    constexpr const common::UserLayout &previous = common::previousUserLayout;
    constexpr const common::UserLayout &current = common::userLayout;

    // Only the ASCII letters: the codes above 127 stay as they are.
    const std::string_view login = common::textAt(in, previous.loginName);
    char upper[previous.loginName.capacity];
    std::transform(login.begin(), login.end(), upper, platform::upperAscii);
    common::putText(out, current.loginName, std::string_view(upper, login.size()));

    // Blanks at the end go, but the first character always stays, so a name
    // of blanks only keeps one and blanks inside the name are kept.
    std::string_view display = common::textAt(in, previous.displayName);
    while (display.size() > 1 && display.back() == ' ')
        display.remove_suffix(1);
    common::putText(out, current.displayName, display);

    copyWord(in, previous.extra1, out, current.extra1);
    copyWord(in, previous.extra2, out, current.extra2);
    copyText(in, previous.lastCall, out, current.lastCall);
    // The words of areas 1 to 8 as they were, those of 9 to 16 zero.
    for (std::size_t i = 0; i < current.areaWords.count; ++i)
        common::putWord(out + current.areaWords.at(i),
                        i < previous.areaWords.count ? common::getWord(in + previous.areaWords.at(i)) : 0);
}

void convertAreaBytes(const char *in, char *out)
{
    constexpr const common::AreaLayout &previous = common::previousAreaLayout;
    constexpr const common::AreaLayout &current = common::areaLayout;
    copyText(in, previous.owner, out, current.owner);
    copyText(in, previous.name, out, current.name); // keeps the first 32 characters
    copyWord(in, previous.msgCounter, out, current.msgCounter);
}

void convertMessageBytes(const char *in, char *out)
{
    constexpr const common::MessageLayout &previous = common::previousMessageLayout;
    constexpr const common::MessageLayout &current = common::messageLayout;
    copyText(in, previous.from, out, current.from);
    copyText(in, previous.stamp, out, current.stamp);
    copyWord(in, previous.number, out, current.number);
    for (std::size_t k = 0; k < current.lines.count; ++k)
        copyText(in, previous.lines.at(k), out, current.lines.at(k));
    common::putText(out, *current.to, "All");
}

// About 512 KiB of previous records a read.
constexpr std::size_t blockBytes = 512 * 1024;

} // namespace

const RecordConversion userConversion{common::previousUserLayout.size, common::userLayout.size, convertUserBytes};
const RecordConversion areaConversion{common::previousAreaLayout.size, common::areaLayout.size, convertAreaBytes};
const RecordConversion messageConversion{common::previousMessageLayout.size, common::messageLayout.size,
                                         convertMessageBytes};

std::optional<platform::FileFailure> convertRecords(platform::File &source, ReplacementFile &copy, std::int64_t count,
                                                    const RecordConversion &conversion,
                                                    const std::function<void(std::int64_t)> &beforeRecord)
{
    const auto previousSize = static_cast<std::int64_t>(conversion.previousSize);
    const auto currentSize = static_cast<std::int64_t>(conversion.currentSize);
    const std::int64_t perBlock = std::max<std::int64_t>(1, static_cast<std::int64_t>(blockBytes) / previousSize);
    std::string previous(static_cast<std::size_t>(perBlock * previousSize), '\0');
    std::string current(static_cast<std::size_t>(perBlock * currentSize), '\0');

    for (std::int64_t first = 0; first < count; first += perBlock) {
        const std::int64_t records = std::min(perBlock, count - first);
        if (beforeRecord)
            beforeRecord(first);
        const std::int64_t got =
            source.readAt(first * previousSize, previous.data(), static_cast<std::size_t>(records * previousSize));
        if (got < 0) {
            copy.discard();
            return source.failure();
        }
        // A record that does not lie wholly inside the file reads as zeros.
        const std::int64_t whole = std::min(records, got / previousSize);
        std::memset(previous.data() + whole * previousSize, 0,
                    static_cast<std::size_t>((records - whole) * previousSize));
        for (std::int64_t r = 0; r < records; ++r) {
            if (beforeRecord && r > 0)
                beforeRecord(first + r);
            conversion.convert(previous.data() + r * previousSize, current.data() + r * currentSize);
        }
        if (!copy.writeRecords(first, conversion.currentSize,
                               std::string_view(current.data(), static_cast<std::size_t>(records * currentSize)))) {
            copy.discard();
            return copy.failure();
        }
    }
    return std::nullopt;
}

} // namespace kslift
