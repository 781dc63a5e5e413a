#pragma once

#include <cstdint>

namespace common {

// The files' integers: 16-bit two's complement, least significant byte first.
inline std::uint16_t getWord(const char *in)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(in[0]) | (static_cast<std::uint8_t>(in[1]) << 8));
}

inline std::int16_t getInt16(const char *in)
{
    return static_cast<std::int16_t>(getWord(in));
}

inline void putWord(char *out, std::uint16_t value)
{
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>(value >> 8);
}

inline void putInt16(char *out, std::int16_t value)
{
    putWord(out, static_cast<std::uint16_t>(value));
}

} // namespace common
