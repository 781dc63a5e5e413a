#include "kslift/record_conversion.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kslift {

namespace {

// Blanks at the end go, but the first character always stays, so a name
// of blanks only keeps one and blanks inside the name are kept.
void removeTrailingBlanks(common::CountedText<30> &text)
{
    std::size_t length = text.length();
    while (length > 1 && text[length - 1] == ' ')
        --length;
    text.truncate(length);
}

// A CountedText of `from` characters at `in` stored as one of `to` at
// `out`, as decoding and encoding store it: the length cut to both
// capacities, every byte past it 0. Gives the length.
std::size_t copyText(const char *in, std::size_t from, char *out, std::size_t to)
{
    const std::size_t length = std::min({static_cast<std::size_t>(static_cast<unsigned char>(in[0])), from, to});
    out[0] = static_cast<char>(length);
    std::memcpy(out + 1, in + 1, length);
    std::memset(out + 1 + length, 0, to - length);
    return length;
}

void convertUserBytes(const char *in, char *out)
{
    const std::size_t login = copyText(in, 30, out, 30);
    // Only the ASCII letters: the codes above 127 stay as they are.
    for (std::size_t i = 1; i <= login; ++i)
        if (out[i] >= 'a' && out[i] <= 'z')
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
    std::size_t display = copyText(in + 31, 30, out + 31, 30);
    while (display > 1 && out[31 + display] == ' ')
        out[31 + display--] = '\0';
    out[31] = static_cast<char>(display);
    std::memcpy(out + 62, in + 62, 4); // extra1, extra2
    copyText(in + 66, 6, out + 66, 6);
    std::memcpy(out + 73, in + 73, 16); // the words of areas 1 to 8
    std::memset(out + 89, 0, 16);       // and 9 to 16
}

void convertAreaBytes(const char *in, char *out)
{
    copyText(in, 30, out, 30);
    copyText(in + 31, 36, out + 31, 32); // keeps the first 32 characters
    std::memcpy(out + 64, in + 68, 2);
}

void convertMessageBytes(const char *in, char *out)
{
    copyText(in, 30, out, 30);
    copyText(in + 31, 15, out + 31, 15);
    std::memcpy(out + 47, in + 47, 2);
    for (std::size_t k = 0; k < common::messageLayout.lines.count; ++k)
        copyText(in + 49 + 76 * k, 75, out + 49 + 76 * k, 75);
    const char to[] = "\3All";
    copyText(to, 30, out + 1189, 30);
}

// About 512 KiB of previous records a read.
constexpr std::size_t blockBytes = 512 * 1024;

} // namespace

common::UserRecord convertUserRecord(const common::UserRecordV1 &old)
{
    common::UserRecord record = old.record;
    // Only the ASCII letters: the codes above 127 stay as they are.
    for (std::size_t i = 0; i < record.loginName.length(); ++i)
        if (record.loginName[i] >= 'a' && record.loginName[i] <= 'z')
            record.loginName[i] = static_cast<char>(record.loginName[i] - 'a' + 'A');
    removeTrailingBlanks(record.displayName);
    return record;
}

common::AreaRecord convertAreaRecord(const common::AreaRecordV1 &old)
{
    common::AreaRecord record;
    record.owner = old.owner;
    record.name = old.name.view(); // keeps the first 32 characters
    record.msgCounter = old.msgCounter;
    return record;
}

common::MessageRecord convertMessageRecord(const common::MessageRecordV1 &old)
{
    common::MessageRecord record = old.record;
    record.to = "All";
    return record;
}

const RecordConversion userConversion{common::UserRecordV1::size, common::UserRecord::size, convertUserBytes};
const RecordConversion areaConversion{common::AreaRecordV1::size, common::AreaRecord::size, convertAreaBytes};
const RecordConversion messageConversion{common::MessageRecordV1::size, common::MessageRecord::size,
                                         convertMessageBytes};

bool convertRecords(platform::File &source, ReplacementFile &copy, std::int64_t count,
                    const RecordConversion &conversion, const std::function<void(std::int64_t)> &beforeRecord)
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
            return false;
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
            return false;
        }
    }
    return true;
}

} // namespace kslift
