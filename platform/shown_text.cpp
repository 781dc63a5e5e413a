/*
 * Cuts text into UTF-8 characters and escapes those that must not reach a terminal raw. shownUtf8
 * measures the front of what remains with utf8CharacterLength, copies or escapes that piece, then
 * drops it. Each pass takes at least one byte, so the loop ends on malformed input too.
 */
#include "platform/shown_text.h"

namespace platform {

namespace {

bool continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

void appendEscaped(std::string &out, std::string_view bytes)
{
    static constexpr char hex[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
    }
}

} // namespace

std::size_t utf8CharacterLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return 1;
    // The second byte's range shuts out overlong forms, surrogates and
    // code points past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 would be an overlong NUL, so E0 needs A0 or more; ED A0 80 would be the
        // surrogate U+D800, so ED stops at 9F.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A character cut short by the end of the text is invalid; this also keeps the reads below in
    // range.
    if (text.size() < length)
        return 0;
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!continuation(static_cast<unsigned char>(text[i])))
            return 0;
    return length;
}

std::string shownUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = utf8CharacterLength(text);
        const auto lead = static_cast<unsigned char>(text[0]);
        // C1: U+0080 to U+009F, the two bytes C2 80 to C2 9F.
        const bool c1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F;
        const bool control = length == 1 && (lead < 0x20 || lead == 0x7F);
        if (length == 0)
            appendEscaped(out, text.substr(0, 1));
        else if (control || c1)
            appendEscaped(out, text.substr(0, length));
        else
            out += text.substr(0, length);
        // Only the bad byte is dropped, so the next one gets a fresh start: C3 41 becomes \xc3
        // followed by A.
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}

} // namespace platform
