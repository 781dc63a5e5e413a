#pragma once

#include <string>

namespace common {

constexpr int areaCount = 16;

// Area n (1 to 16) is known by the letter of code 96 + n, "a" to "p".
inline char areaLetter(int area)
{
    return static_cast<char>(96 + area);
}
// The invalid-dates line of log.txt names the area by the upper-case
// letter, code 64 + n, "A" to "P". Fixed by the door: unlike the file
// names, this one letter is upper case.
inline char areaCapitalLetter(int area)
{
    return static_cast<char>(64 + area);
}
inline std::string messageBaseName(int area)
{
    return std::string("msg") + areaLetter(area) + ".dat";
}
inline std::string privateFileName(int area)
{
    return std::string("private") + areaLetter(area) + ".dat";
}
inline std::string areaBusyFlagName(int area)
{
    return std::string(1, areaLetter(area)) + ".bsy";
}

} // namespace common
