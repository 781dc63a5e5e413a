#pragma once

#include "common/records.h"
#include "ksweep/area_table.h"
#include "platform/console.h"

namespace ksweep {

// Clears the screen and prints the three-line header of the screens and
// the version guard; leaves light blue.
void printHeader(platform::Console &console);

// The usage lines of /H and /?.
void showHelp(platform::Console &console);

// The listed areas with their creation dates and protection, then the two
// limits.
void showSettings(platform::Console &console, const AreaTable &table, const common::MaintSettings &settings);

} // namespace ksweep
