#pragma once

#include <string>
#include <string_view>

namespace platform {

// The door's file names are matched without regard to the letter case of
// A to Z alone, as a DOS machine matched them; other bytes are compared as
// they are.
inline char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string lowered(std::string_view name)
{
    std::string out(name);
    for (char &c : out)
        c = lowerAscii(c);
    return out;
}

inline bool sameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

} // namespace platform
