#include "ksweep/removal_journal.h"

#include <cstring>

namespace ksweep {

namespace {

// "KSJ", a format number, then the journal's whole length; the last eight
// bytes are a checksum of everything before them.
constexpr std::string_view magic = "KSJ1";
constexpr std::size_t headerSize = magic.size() + 4;
constexpr std::size_t checksumSize = 8;

std::uint64_t checksumOf(std::string_view bytes)
{
    // FNV-1a: enough to tell a journal of this program from other bytes.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

void putNumber(std::string &out, std::uint64_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putText(std::string &out, std::string_view text)
{
    putNumber(out, text.size(), 4);
    out += text;
}

// Reads what putNumber and putText wrote; false past the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool number(std::uint64_t &value, std::size_t bytes)
    {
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
        value = static_cast<std::int64_t>(raw);
        return true;
    }
    bool text(std::string &value)
    {
        std::uint64_t length = 0;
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
    putNumber(out, headerSize + body.size() + checksumSize, 4);
    out += body;
    putNumber(out, checksumOf(out), checksumSize);
    return out;
}

RemovalJournal::Reading RemovalJournal::decode(std::string_view bytes, RemovalJournal &out)
{
    // Shorter than its header: cut short only if what there is begins one.
    if (bytes.size() < headerSize)
        return magic.substr(0, std::min(bytes.size(), magic.size())) == bytes.substr(0, magic.size())
                   ? Reading::cutShort
                   : Reading::foreign;
    if (bytes.substr(0, magic.size()) != magic)
        return Reading::foreign;
    std::uint64_t length = 0;
    Reader header(bytes.substr(magic.size(), 4));
    header.number(length, 4);
    if (bytes.size() < length)
        return Reading::cutShort;
    if (bytes.size() > length || length < headerSize + checksumSize)
        return Reading::foreign;
    const std::string_view signedPart = bytes.substr(0, bytes.size() - checksumSize);
    std::uint64_t checksum = 0;
    Reader tail(bytes.substr(signedPart.size()));
    tail.number(checksum, checksumSize);
    if (checksum != checksumOf(signedPart))
        return Reading::foreign;

    Reader body(signedPart.substr(headerSize));
    std::uint64_t area = 0;
    RemovalJournal journal;
    if (!body.number(area, 1) || !body.text(journal.areaName) || !body.signedNumber(journal.logSizeBefore) ||
        !body.text(journal.logLine) || !body.signedNumber(journal.baseSizeBefore) ||
        !body.signedNumber(journal.noticeAt) || !body.text(journal.covered) || !body.text(journal.notice) ||
        !body.text(journal.areaBefore) || !body.text(journal.areaAfter) || !body.atEnd() || area < 1 || area > 16)
        return Reading::foreign;
    journal.area = static_cast<int>(area);
    out = std::move(journal);
    return Reading::whole;
}

} // namespace ksweep
