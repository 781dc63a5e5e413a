/*
 * Matches a file name, lowered first, against the fixed door names and gives its kind, its area
 * where it has one, and a layout where the name alone settles it; layoutName gives the words for a
 * layout.
 */
#include "ksdump/file_kind.h"

#include <string>

#include "platform/letter_case.h"

namespace ksdump {

using platform::lowered;

std::optional<FileKind> kindOf(std::string_view fileName)
{
    const std::string name = lowered(fileName);
    if (name == "main.dat")
        return FileKind{Kind::areas, 0, std::nullopt};
    if (name == "main.cpy")
        return FileKind{Kind::areas, 0, Layout::current};
    if (name == "main2.dat")
        return FileKind{Kind::areaDates, 0, std::nullopt};
    if (name == "maint.dat")
        return FileKind{Kind::settings, 0, std::nullopt};
    if (name == "user.dat")
        return FileKind{Kind::users, 0, std::nullopt};
    if (name == "user.cpy")
        return FileKind{Kind::users, 0, Layout::current};
    // Eight characters are msg, one letter and a four-character extension: msgc.dat gives 'c' -
    // 'a' + 1, area 3.
    if (name.size() == 8 && name.compare(0, 3, "msg") == 0 && name[3] >= 'a' && name[3] <= 'p') {
        const int area = name[3] - 'a' + 1;
        const std::string_view extension = std::string_view(name).substr(4);
        if (extension == ".dat")
            return FileKind{Kind::messages, area, std::nullopt};
        // msgh.tmp, area 8, is the last one taken; msgi.tmp falls through to nothing.
        if (extension == ".tmp" && area <= common::previousAreaCount)
            return FileKind{Kind::messages, area, Layout::current};
    }
    return std::nullopt;
}

const char *layoutName(Layout layout)
{
    return layout == Layout::current ? "2.0" : "previous";
}

} // namespace ksdump
