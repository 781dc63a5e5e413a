#pragma once

#include <string>

namespace door_layout {

// A door directory of version 2.0 with 1996 dates: a few areas that a night
// of 5 March 1996 frees, and some it keeps. Files are written into
// `directory`, which must exist.
void writeSampleDoor(const std::string &directory);

// A door directory of the previous version, for the upgrade.
void writePreviousDoor(const std::string &directory);

} // namespace door_layout
