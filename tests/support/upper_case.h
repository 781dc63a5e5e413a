#pragma once

#include <string>

namespace test_support {

// `name` with its ASCII letters in upper case, as a board that keeps its
// file names in capitals writes them (MAIN.DAT).
inline std::string upperCased(std::string name)
{
    for (char &c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

} // namespace test_support
