#pragma once

#include <string>
#include <string_view>

namespace platform {

// The character code page 437 shows for `byte`: 32 to 126 as ASCII, the
// rest as their DOS glyphs (control codes included), 0 as a blank.
char32_t cp437Character(unsigned char byte);

// Appends `text`, single bytes in code page 437, as UTF-8.
void appendCp437AsUtf8(std::string &out, std::string_view text);
std::string cp437ToUtf8(std::string_view text);

// The code 128 to 255 whose glyph is `character`, or 0 when none of them is.
int cp437HighCode(char32_t character);

} // namespace platform
