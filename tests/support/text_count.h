#pragma once

#include <string>
#include <string_view>

namespace test_support {

// How many times `part` stands in `text`, overlapping ones included.
inline int countOf(std::string_view text, std::string_view part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace test_support
