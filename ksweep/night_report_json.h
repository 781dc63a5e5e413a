#pragma once

#include <string_view>

#include "ksweep/night_outcome.h"
#include "platform/console.h"

namespace ksweep {

// The report as one JSON document on the console (--json), for a monitor
// or a timer's hook, written on every end of the run; its form is
// described in KSWEEP20(1), JSON, and kept stable under "format": 1.
void printNightReportJson(platform::Console &console, const NightOutcome &night, const RunEnd &end,
                          std::string_view version);

} // namespace ksweep
