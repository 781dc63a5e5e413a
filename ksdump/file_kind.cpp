#include "ksdump/file_kind.h"

#include <string>

#include "platform/letter_case.h"

namespace ksdump {

namespace {

// The area `name` is of when it is one of `pattern`'s names: 0 for a name
// without an area, nothing when it is none of them.
std::optional<int> matchedArea(const DoorFileName &pattern, std::string_view name)
{
    if (name.size() != pattern.pattern.size())
        return std::nullopt;
    int area = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (pattern.pattern[i] != '?') {
            if (name[i] != pattern.pattern[i])
                return std::nullopt;
            continue;
        }
        if (name[i] < 'a' || name[i] >= 'a' + pattern.areas)
            return std::nullopt;
        area = name[i] - 'a' + 1;
    }
    return area;
}

} // namespace

std::optional<FileKind> kindOf(std::string_view fileName)
{
    const std::string name = platform::lowered(fileName);
    for (const DoorFile *file : doorFiles())
        for (const DoorFileName &pattern : file->names)
            if (const auto area = matchedArea(pattern, name))
                return FileKind{file, *area, pattern.layout};
    return std::nullopt;
}

const char *layoutName(Layout layout)
{
    return layout == Layout::current ? "2.0" : "previous";
}

} // namespace ksdump
