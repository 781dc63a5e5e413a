#pragma once

#include "ksweep/night_outcome.h"
#include "platform/console.h"

namespace ksweep {

// The plain report printed after the night's screen: what the night did
// (or, in a dry run, would do) about a removal a stopped run left
// unfinished, each area as the rules saw it, then the files it changed.
void printNightReport(platform::Console &console, const NightOutcome &night);

} // namespace ksweep
