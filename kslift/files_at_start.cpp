#include "kslift/files_at_start.h"

#include <algorithm>

#include "common/area_names.h"
#include "common/record_layouts.h"

namespace kslift {

FilesAtStart FilesAtStart::look(platform::Directory &files)
{
    // user.dat and main.dat are opened whatever this finds; asked here, a
    // door of capitals has them found by the same listing.
    std::vector<std::string> names = {"user.dat", "main.dat", "maint.dat", "main2.dat"};
    for (int area = 1; area <= common::previousAreaCount; ++area)
        names.push_back(common::messageBaseName(area));
    const auto entries = files.entriesOf(names);
    FilesAtStart found;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (entries[i])
            found.present_.push_back(names[i]);
    return found;
}

bool FilesAtStart::has(std::string_view name) const
{
    return std::find(present_.begin(), present_.end(), name) != present_.end();
}

} // namespace kslift
