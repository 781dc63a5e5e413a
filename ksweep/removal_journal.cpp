/*
 * Packs everything a removal needs to be judged, finished or taken back into one byte string, and
 * unpacks it again only when every byte is accounted for. Encoding builds the body first, because
 * the header holds the total length, and puts the checksum on last. Decoding goes from cheap to
 * costly: magic, length, checksum, field structure, then whether the fields agree with each other.
 * The field order is written out once in encode and once in decode, and the two must change
 * together.
 */
#include "ksweep/removal_journal.h"

#include <algorithm>

#include "common/area_names.h"
#include "common/records.h"
#include "ksweep/area_table.h"

namespace ksweep {

namespace {

// "KSJ", a format number, then the journal's whole length; the last eight
// bytes are a checksum of everything before them.
constexpr std::string_view magic = "KSJ1";
constexpr std::size_t headerSize = magic.size() + 4;
constexpr std::size_t checksumSize = 8;

// The multiplication wraps modulo 2^64, which unsigned arithmetic defines. The result depends on
// byte order as well as content.
std::uint64_t checksumOf(std::string_view bytes)
{
    // FNV-1a: enough to tell a journal of this program from other bytes.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // would change the upper bits of the hash too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Low byte first, whatever the machine's own order: 300 in four bytes is 2C 01 00 00. Higher bits
// that do not fit are dropped silently, and `bytes` must not exceed 8, or the shift would be
// undefined.
void putNumber(std::string &out, std::uint64_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The length goes in front, so a text may hold any byte, zeros and CR LF included. An empty text
// is just four zero bytes.
void putText(std::string &out, std::string_view text)
{
    putNumber(out, text.size(), 4);
    out += text;
}

// Reads what putNumber and putText wrote; false past the end.
class Reader {
public:
    // Keeps only a view: the bytes must outlive the reader.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool number(std::uint64_t &value, std::size_t bytes)
    {
        // at_ never passes the size, so this subtraction cannot wrap, whereas adding to at_ could.
        if (bytes_.size() - at_ < bytes)
            return false;
        value = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += bytes;
        return true;
    }
    bool signedNumber(std::int64_t &value)
    {
        std::uint64_t raw = 0;
        if (!number(raw, 8))
            return false;
        // A size of -1 was written as eight FF bytes and comes back as -1.
        value = static_cast<std::int64_t>(raw);
        return true;
    }
    bool text(std::string &value)
    {
        std::uint64_t length = 0;
        // The stored length is held against what is left before anything is copied, so a wild
        // length allocates nothing. On failure the four length bytes may already be consumed:
        // after a false, the reader is not to be used further.
        if (!number(length, 4) || bytes_.size() - at_ < length)
            return false;
        value.assign(bytes_.substr(at_, length));
        at_ += length;
        return true;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

} // namespace

std::string RemovalJournal::encode() const
{
    std::string body;
    putNumber(body, static_cast<std::uint64_t>(area), 1);
    putText(body, areaName);
    putNumber(body, static_cast<std::uint64_t>(logSizeBefore), 8);
    putText(body, logLine);
    putNumber(body, static_cast<std::uint64_t>(baseSizeBefore), 8);
    putNumber(body, static_cast<std::uint64_t>(noticeAt), 8);
    putText(body, covered);
    putText(body, notice);
    putText(body, areaBefore);
    putText(body, areaAfter);

    std::string out(magic);
    // Counts the header, the body and the checksum still to come, so it equals the size of the
    // finished file.
    putNumber(out, headerSize + body.size() + checksumSize, 4);
    out += body;
    // The checksum is computed before putNumber appends to the same string, so it covers magic,
    // length and body but not itself.
    putNumber(out, checksumOf(out), checksumSize);
    return out;
}

namespace {

constexpr std::int64_t messageSize = static_cast<std::int64_t>(common::MessageRecord::size);

// Why `journal` cannot be one the removal wrote, or nothing when every field
// makes sense for the door's layouts.
std::optional<std::string> senselessField(const RemovalJournal &journal)
{
    // The first of checks that build on each other: later ones use the decoded records and sizes
    // that earlier ones have proved sensible.
    if (journal.area < 1 || journal.area > common::areaCount)
        return "the area number is out of range";
    if (journal.areaBefore.size() != common::AreaRecord::size || journal.areaAfter.size() != common::AreaRecord::size)
        return "an area record is not one record long";
    const common::AreaRecord before = common::AreaRecord::decode(journal.areaBefore);
    common::AreaRecord freed = before;
    freed.owner = noOwner;
    freed.name = abandonedName;
    // A counter of 32767 goes to -32768 here, and the notice's number is held against that same
    // wrapped value.
    freed.msgCounter = static_cast<std::int16_t>(before.msgCounter + 1);
    // Comparing whole encodings also catches a difference in any field that freeing leaves alone.
    if (journal.areaAfter != freed.encode())
        return "the area record after is not the one before, freed";
    if (journal.areaName != before.name.str())
        return "the area's name is not the one of its record";
    if (journal.notice.size() != common::MessageRecord::size)
        return "the notice is not one record long";
    if (common::MessageRecord::decode(journal.notice).number != freed.msgCounter)
        return "the notice's number is not the area's raised message counter";
    const std::string_view line = journal.logLine;
    // The 512 bytes include the CR LF. The search leaves those two out, so a CR or LF earlier in
    // the line is refused.
    if (line.size() < 2 || line.size() > 512 || !line.ends_with("\r\n") ||
        line.substr(0, line.size() - 2).find_first_of("\r\n") != std::string_view::npos)
        return "the log line is not one line ending in CR LF";
    if (journal.logSizeBefore < -1 || journal.baseSizeBefore < -1)
        return "a size before is negative";
    // Far past any door file, and far from overflowing when a record is added.
    constexpr std::int64_t sizeLimit = std::int64_t{1} << 48;
    if (journal.logSizeBefore > sizeLimit || journal.baseSizeBefore > sizeLimit || journal.noticeAt > sizeLimit)
        return "a size or place is past any door file's";
    if (journal.noticeAt < 0 || journal.noticeAt % messageSize != 0)
        return "the notice's place is not on a record boundary";
    // With no base there are no old bytes: the notice starts the new file and covers nothing.
    if (journal.baseSizeBefore < 0) {
        if (journal.noticeAt != 0 || !journal.covered.empty())
            return "the notice's place is past the end of a base that was missing";
        return std::nullopt;
    }
    // After the last record, a stray tail under it; or over an empty base's
    // lone placeholder, which may have a stray tail of its own.
    const std::int64_t past = journal.baseSizeBefore - journal.noticeAt;
    // `past` counts the old bytes from the notice's place to the old end. A base of three records
    // and 10 stray bytes, with the notice after the third, gives 10. At place 0, a lone
    // placeholder with a tail gives one record plus the tail, hence the wider limit there.
    if (past < 0 || past > (journal.noticeAt == 0 ? 2 * messageSize - 1 : messageSize))
        return "the notice's place is not where the base's size before puts it";
    // The notice is one record long, so it covers at most that much: a placeholder with a 10-byte
    // tail leaves one record in `covered`, and the tail lies beyond it.
    if (static_cast<std::int64_t>(journal.covered.size()) != std::min(past, messageSize))
        return "the bytes under the notice are not those the base's size before leaves";
    return std::nullopt;
}

} // namespace

std::optional<RemovalJournal> RemovalJournal::decode(std::string_view bytes, std::string &problem)
{
    // The program only ever makes its journal whole: anything short is not
    // its own.
    problem.clear();
    // This minimum of 16 bytes is what lets the header and checksum reads below ignore their
    // results.
    if (bytes.size() < headerSize + checksumSize || bytes.substr(0, magic.size()) != magic) {
        problem = "it does not begin as one";
        return std::nullopt;
    }
    std::uint64_t length = 0;
    Reader header(bytes.substr(magic.size(), 4));
    header.number(length, 4);
    if (bytes.size() != length) {
        problem = bytes.size() < length ? "it is shorter than its header says" : "it is longer than its header says";
        return std::nullopt;
    }
    const std::string_view signedPart = bytes.substr(0, bytes.size() - checksumSize);
    std::uint64_t checksum = 0;
    Reader tail(bytes.substr(signedPart.size()));
    tail.number(checksum, checksumSize);
    if (checksum != checksumOf(signedPart)) {
        problem = "its checksum does not match";
        return std::nullopt;
    }

    // The checks stop at the first field that does not fit, and atEnd refuses bytes left over
    // after the last one.
    Reader body(signedPart.substr(headerSize));
    std::uint64_t area = 0;
    RemovalJournal journal;
    if (!body.number(area, 1) || !body.text(journal.areaName) || !body.signedNumber(journal.logSizeBefore) ||
        !body.text(journal.logLine) || !body.signedNumber(journal.baseSizeBefore) ||
        !body.signedNumber(journal.noticeAt) || !body.text(journal.covered) || !body.text(journal.notice) ||
        !body.text(journal.areaBefore) || !body.text(journal.areaAfter) || !body.atEnd()) {
        problem = "its fields do not fill it";
        return std::nullopt;
    }
    journal.area = static_cast<int>(area);
    // The checksum shows only that the bytes are intact; this shows that they describe a possible
    // removal.
    if (const auto senseless = senselessField(journal)) {
        problem = *senseless;
        return std::nullopt;
    }
    return journal;
}

std::string logName(std::string_view name)
{
    std::string shown(name);
    for (char &c : shown)
        if (c == '\r' || c == '\n')
            c = ' ';
    return shown;
}

} // namespace ksweep
