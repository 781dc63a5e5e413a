#pragma once

#include <string_view>

#include "platform/host.h"

namespace ksweep {

// KSWEEP20 as a whole: the long options, the dry run, or the run of
// MaintenanceRun on the first argument. Gives the exit status.
int runKsweepProgram(platform::Host &host, std::string_view firstArgument, std::string_view version);

} // namespace ksweep
