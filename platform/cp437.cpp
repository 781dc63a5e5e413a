/*
 * Turns code page 437 bytes into Unicode characters and UTF-8, and finds the code again for a
 * glyph of the upper half. A single byte is looked up first and its character then encoded. Whole
 * texts copy ready-made forms from a table that the same encoder fills on first use, so both ways
 * give the same bytes. No byte is refused: a line feed (10) comes out as the glyph U+25D9, not as
 * a line break.
 */
#include "platform/cp437.h"

#include <array>

namespace platform {

namespace {

// Glyphs of the codes 0 to 31; 0 is shown as a blank.
constexpr std::array<char32_t, 32> lowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Characters of the codes 128 to 255.
constexpr std::array<char32_t, 128> highGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char32_t house = 0x2302; // code 127

} // namespace

char32_t cp437Character(unsigned char byte)
{
    if (byte < 32)
        return lowGlyphs[byte];
    if (byte == 127)
        return house;
    if (byte < 128)
        return byte;
    return highGlyphs[byte - 128];
}

std::size_t putCp437AsUtf8(unsigned char byte, char *out)
{
    const char32_t c = cp437Character(byte);
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    // Two bytes carry 5 and 6 bits: code 130 is U+00E9, giving C3 (0xC0 | 3) and A9 (0x80 | 0x29).
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    // Every glyph of the table lies in the Basic Multilingual Plane.
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

namespace {

// Every byte's UTF-8 form, made once: ksdump turns whole message bases
// into text, byte by byte.
struct Utf8Forms {
    std::array<std::array<char, maxCp437Utf8Bytes>, 256> bytes{};
    std::array<unsigned char, 256> lengths{};

    Utf8Forms()
    {
        for (int b = 0; b < 256; ++b)
            lengths[b] = static_cast<unsigned char>(putCp437AsUtf8(static_cast<unsigned char>(b), bytes[b].data()));
    }
};

const Utf8Forms &utf8Forms()
{
    // Built at the first call, and by one thread only if several arrive together; read-only
    // afterwards.
    static const Utf8Forms forms;
    return forms;
}

} // namespace

void appendCp437AsUtf8(std::string &out, std::string_view text)
{
    const Utf8Forms &forms = utf8Forms();
    for (const char c : text) {
        // Where char is signed, codes from 128 up are negative and would index outside the tables
        // without this cast.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F)
            out += c;
        else
            out.append(forms.bytes[b].data(), forms.lengths[b]);
    }
}

std::string cp437ToUtf8(std::string_view text)
{
    std::string out;
    // A lower bound only: a glyph outside ASCII takes two or three bytes, so the string may still
    // grow.
    out.reserve(text.size());
    appendCp437AsUtf8(out, text);
    return out;
}

// Searches the upper table alone, so ASCII, the control glyphs and the house of code 127 give 0,
// which no code found here can equal.
int cp437HighCode(char32_t character)
{
    for (std::size_t i = 0; i < highGlyphs.size(); ++i)
        if (highGlyphs[i] == character)
            return static_cast<int>(128 + i);
    return 0;
}

} // namespace platform
