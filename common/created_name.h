#pragma once

#include <string>
#include <string_view>

#include "platform/directory.h"

namespace common {

// The name a file the programs make gets in the door's directory: in the
// letter case of the door's own files, upper case where main.dat is
// MAIN.DAT (a door copied from a DOS machine), so that a new MSGC.DAT sits
// beside MSGA.DAT; else `name` as the layouts give it, in lower case.
std::string createdName(platform::Directory &files, std::string_view name);

} // namespace common
