#pragma once

#include <string>
#include <string_view>

namespace platform {

// The door's letter case is that of A to Z alone, as a DOS machine had it:
// file names are matched without regard to it, login names are held in
// upper case; other bytes stay as they are.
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

inline std::string uppered(std::string_view name)
{
    std::string out(name);
    for (char &c : out)
        c = upperAscii(c);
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
