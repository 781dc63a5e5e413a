#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The character code page 437 shows for `byte`: 32 to 126 as ASCII, the
// rest as their DOS glyphs (control codes included), 0 as a blank.
char32_t cp437Character(unsigned char byte);

// The longest UTF-8 form of a code page 437 glyph.
constexpr std::size_t maxCp437Utf8Bytes = 3;

// Writes the UTF-8 form of `byte`'s glyph at `out`, which has room for
// maxCp437Utf8Bytes; gives the count written.
std::size_t putCp437AsUtf8(unsigned char byte, char *out);

// Appends `text`, single bytes in code page 437, as UTF-8.
void appendCp437AsUtf8(std::string &out, std::string_view text);
std::string cp437ToUtf8(std::string_view text);

// The code 128 to 255 whose glyph is `character`, or 0 when none of them is.
int cp437HighCode(char32_t character);

} // namespace platform
