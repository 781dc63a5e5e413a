#pragma once

#include <string>
#include <vector>

#include "platform/directory.h"

namespace ksweep {

// Removes each of `names` that is there, in the order given, each by
// remove()'s letter-case rule; every outcome is ignored. The names are
// looked up from one listing, so that the few there cost a removal each
// and the many missing nothing more.
inline void removeEach(platform::Directory &files, const std::vector<std::string> &names)
{
    const auto found = files.entriesOf(names);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (found[i])
            (void)files.remove(names[i]);
}

} // namespace ksweep
