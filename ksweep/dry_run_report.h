#pragma once

#include <string>

#include "common/preview_directory.h"
#include "ksweep/area_facts.h"
#include "platform/console.h"

namespace ksweep {

// The plain report a dry run prints after the night's screen: each area as
// the rules saw it, then the files the night would change.
void printDryRunReport(platform::Console &console, const std::string &location, const AreaFactsTable &facts,
                       bool areaPassRun, const common::PreviewDirectory::Changes &changes);

} // namespace ksweep
