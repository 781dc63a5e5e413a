#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"

namespace kslift {

// Which of the upgrade's files the door holds as the run starts, from one
// look at all of them: the directory is listed at most once, for the names
// not there in lower case, and a base or settings file missing then is
// not looked for again. The run holds the directory, so no other run of
// these programs makes one meanwhile.
class FilesAtStart {
public:
    FilesAtStart() = default;
    static FilesAtStart look(platform::Directory &files);

    bool has(std::string_view name) const;

private:
    std::vector<std::string> present_;
};

} // namespace kslift
