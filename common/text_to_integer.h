#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

// Leading blanks, one sign, then decimal digits or "$" and hexadecimal
// digits. A text that does not convert as a whole, or whose value does not
// fit 16 bits, gives 0.
std::int16_t textToInteger(std::string_view text);
// The same, with nothing for a text that does not convert as a whole.
std::optional<std::int16_t> wholeInteger(std::string_view text);

} // namespace common
