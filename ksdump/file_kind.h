#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ksdump/door_files.h"

namespace ksdump {

// A door file as its name tells it.
struct FileKind {
    const DoorFile *file;
    int area = 0;                 // the message base's area, 1 to 16
    std::optional<Layout> layout; // fixed by the name (the upgrade's new files)
};

// What a door file holds, told by its name in any letter case: one of the
// names of doorFiles() (main.dat, main2.dat, maint.dat, user.dat, msga.dat
// to msgp.dat, and the upgrade's new files main.cpy, user.cpy and msga.tmp
// to msgh.tmp).
std::optional<FileKind> kindOf(std::string_view fileName);

// "2.0" or "previous", as the output names them.
const char *layoutName(Layout layout);

} // namespace ksdump
