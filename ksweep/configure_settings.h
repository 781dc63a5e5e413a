#pragma once

#include "common/records.h"
#include "ksweep/area_table.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace ksweep {

// The /C dialogue: the two limits, then protection area by area, then
// "Saving...". Gives the settings answered (every area unprotected that was
// not answered Y); saving them is the caller's. Ends the program with
// status 1 when input ends before the last answer.
common::MaintSettings configureSettings(platform::Console &console, platform::Keyboard &keyboard,
                                        const AreaTable &table, const common::MaintSettings &settings);

} // namespace ksweep
