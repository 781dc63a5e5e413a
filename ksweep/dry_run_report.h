#pragma once

#include <optional>
#include <string>

#include "common/preview_directory.h"
#include "ksweep/area_report.h"
#include "platform/console.h"

namespace ksweep {

// The plain report a dry run prints after the night's screen: each area as
// the rules saw it (`night` is empty when the night ended before its area
// pass), then the files the night would change.
void printDryRunReport(platform::Console &console, const std::string &location, const std::optional<NightReport> &night,
                       const common::PreviewDirectory::Changes &changes);

} // namespace ksweep
