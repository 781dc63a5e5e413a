#pragma once

#include <optional>
#include <string>

#include "common/directory_changes.h"
#include "ksweep/area_report.h"
#include "ksweep/removal_recovery.h"

namespace ksweep {

// What a report tells of one night: of a dry run, what the night would
// do; of a night that ran (--report), what it did.
struct NightOutcome {
    bool dryRun = false;
    std::string location; // the door directory
    std::string today;    // the night's date, MMDDYY
    // What the night did, or would do, about a removal a stopped run left.
    Recovery recovery;
    // Each area as the rules saw it; nothing when the night ended before
    // its area pass (the version guard).
    std::optional<NightReport> areas;
    common::DirectoryChanges files;
};

} // namespace ksweep
