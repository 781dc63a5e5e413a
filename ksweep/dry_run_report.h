#pragma once

#include <optional>
#include <string>

#include "common/directory_changes.h"
#include "ksweep/area_report.h"
#include "ksweep/removal_recovery.h"
#include "platform/console.h"

namespace ksweep {

// The plain report a dry run prints after the night's screen: what the
// night would do about a removal a stopped run left unfinished, each area
// as the rules saw it (`night` is empty when the night ended before its
// area pass), then the files the night would change.
void printDryRunReport(platform::Console &console, const std::string &location, const Recovery &recovery,
                       const std::optional<NightReport> &night, const common::DirectoryChanges &changes);

} // namespace ksweep
