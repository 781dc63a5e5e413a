#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/taken_identity.h"

namespace ksweep {

// KSWEEP20 as a whole: the long options, the dry run, the night with its
// report, or the run of MaintenanceRun on the first argument. Gives the
// exit status. `refusal`: why the program must not work in this directory
// (run as root where it may not); the long options that read nothing
// still answer. `identity`: the directory owner's, when root took it, for
// the reasons. `clockProblem`: why KESTLE_CLOCK or KESTLE_YEARS is no
// setting, which ends every run that would read a date with the usage
// status, before any file.
int runKsweepProgram(platform::Host &host, std::span<const std::string> arguments, std::string_view version,
                     const std::optional<std::string> &refusal = std::nullopt,
                     const std::optional<platform::TakenIdentity> &identity = std::nullopt,
                     const std::optional<std::string> &clockProblem = std::nullopt, bool asRoot = false);
// The same with one argument (empty: none).
int runKsweepProgram(platform::Host &host, std::string_view firstArgument, std::string_view version,
                     const std::optional<std::string> &refusal = std::nullopt,
                     const std::optional<platform::TakenIdentity> &identity = std::nullopt);

} // namespace ksweep
