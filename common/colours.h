#pragma once

namespace common::colour {

// Console colours, by their DOS numbers.
inline constexpr int lightBlue = 9;
inline constexpr int lightGreen = 10;
inline constexpr int lightRed = 12;
inline constexpr int lightMagenta = 13;
inline constexpr int yellow = 14;
inline constexpr int white = 15;

} // namespace common::colour
