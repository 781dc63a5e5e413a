#pragma once

// Record bytes built by hand from the layout tables, not from the encoders
// under test.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace test_support {

// Puts a counted text at `offset`: its length byte, then its characters.
inline void putText(std::string &bytes, std::size_t offset, std::string_view text)
{
    bytes[offset] = static_cast<char>(text.size());
    std::memcpy(&bytes[offset + 1], text.data(), text.size());
}

// Puts a 16-bit word at `offset`, least significant byte first.
inline void putWord(std::string &bytes, std::size_t offset, int value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// The bytes of one counted-text field, the bytes past the length zero.
inline std::string counted(std::string_view text, std::size_t capacity)
{
    std::string out(1, static_cast<char>(text.size()));
    out += text;
    out.resize(capacity + 1, '\0');
    return out;
}

// The two bytes of a signed 16-bit number, least significant first.
inline std::string int16(std::int16_t value)
{
    const auto word = static_cast<std::uint16_t>(value);
    return {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
}

} // namespace test_support
