/*
 * Appends JSON to one string, call by call, and works out commas, line breaks and indentation
 * itself. Each value, key and opening bracket first passes through beforeValue, which looks at
 * afterKey_ and at the innermost flag of filled_ to choose the separator. Door texts keep their
 * high bytes, while UTF-8 texts are decoded and written as ASCII. The order of calls is not
 * checked: a key needs its value next, and an opened level needs its matching end.
 */
#include "ksweep/json_writer.h"

#include "platform/cp437.h"

namespace ksweep {

namespace {

void appendEscape(std::string &out, char32_t c)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(c >> shift) & 0xF];
}

// The character of the UTF-8 sequence at `text[at]`, moving `at` past it;
// U+FFFD for a byte that begins no valid sequence (which moves one byte).
char32_t nextCharacter(std::string_view text, std::size_t &at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
    if (length == 1) {
        ++at;
        return lead;
    }
    char32_t c = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    // The length test comes before the loop so that a sequence cut off by the end of the text is
    // not read past it.
    bool valid = length != 0 && at + length <= text.size();
    for (std::size_t i = 1; valid && i < length; ++i) {
        valid = (byte(at + i) & 0xC0) == 0x80;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and what lies past U+10FFFF are no characters.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF, for example, decodes to 0x2F, below the 0x80 that a two-byte form must reach.
    valid = valid && c >= least[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (!valid) {
        // One byte only, so that a valid character right after a broken lead is still found.
        ++at;
        return 0xFFFD;
    }
    at += length;
    return c;
}

} // namespace

void JsonWriter::newLine()
{
    out_ += '\n';
    out_.append(2 * filled_.size(), ' ');
}

void JsonWriter::beforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (filled_.empty())
        return;
    // The first value of a level gets a line break but no comma.
    if (filled_.back())
        out_ += ',';
    filled_.back() = true;
    newLine();
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    out_ += bracket;
    filled_.push_back(false);
}

void JsonWriter::close(char bracket)
{
    const bool filled = filled_.back();
    // Popped before newLine so that the bracket lines up with the line that opened it; an empty
    // level stays {} or [].
    filled_.pop_back();
    if (filled)
        newLine();
    out_ += bracket;
    if (filled_.empty())
        out_ += '\n';
}

void JsonWriter::key(std::string_view name)
{
    beforeValue();
    appendString(name);
    out_ += ": ";
    // The comma and line break already stand before the name, so the value must add neither.
    afterKey_ = true;
}

void JsonWriter::doorText(std::string_view cp437)
{
    beforeValue();
    out_ += '"';
    for (const char c : cp437) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // The glyph of a control code, escaped: the document's own line
            // ends are its only control bytes.
            const char32_t glyph = platform::cp437Character(byte);
            if (glyph < 0x80)
                out_ += static_cast<char>(glyph);
            else
                appendEscape(out_, glyph);
        } else {
            out_ += c;
        }
    }
    out_ += '"';
}

void JsonWriter::text(std::string_view utf8)
{
    beforeValue();
    appendString(utf8);
}

void JsonWriter::appendString(std::string_view utf8)
{
    out_ += '"';
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t c = nextCharacter(utf8, at);
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\t':
            out_ += "\\t";
            break;
        case '\r':
            out_ += "\\r";
            break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out_ += static_cast<char>(c);
            } else if (c < 0x10000) {
                appendEscape(out_, c);
            } else {
                // A surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits give D83D and
                // lower ten bits DE00.
                appendEscape(out_, 0xD800 + ((c - 0x10000) >> 10));
                appendEscape(out_, 0xDC00 + ((c - 0x10000) & 0x3FF));
            }
        }
    }
    out_ += '"';
}

void JsonWriter::number(std::int64_t value)
{
    beforeValue();
    out_ += std::to_string(value);
}

void JsonWriter::boolean(bool value)
{
    beforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::null()
{
    beforeValue();
    out_ += "null";
}

} // namespace ksweep
