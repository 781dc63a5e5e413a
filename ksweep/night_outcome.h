#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/directory_changes.h"
#include "ksweep/area_report.h"
#include "ksweep/removal_recovery.h"
#include "platform/year_window.h"

namespace ksweep {

// What a report tells of one night: of a dry run, what the night would
// do; of a night that ran (--report), what it did.
struct NightOutcome {
    bool dryRun = false;
    std::string location; // the door directory
    // Whether the night came to its report; a night refused before it began,
    // or ended by a failure, leaves today, the recovery and the areas unknown.
    bool reported = true;
    std::string today; // the night's date, MMDDYY
    // What the night did, or would do, about a removal a stopped run left.
    Recovery recovery;
    // Each area as the rules saw it; nothing when the night ended before
    // its area pass (the version guard).
    std::optional<NightReport> areas;
    // What the night changed, or would change; of a night that failed,
    // what it had written to by then.
    common::DirectoryChanges files;
    // How the night read the door's two-digit years.
    platform::YearWindow years;
};

// How the run ended, as its standard error tells it, and when it ran by
// the host's own clock (seconds since 1970-01-01 00:00 UTC).
struct RunEnd {
    int status = 0;
    std::string reason; // empty for none
    std::vector<std::string> warnings;
    std::int64_t startedAt = 0;
    std::int64_t endedAt = 0;

    // A good night: it succeeded and had nothing to warn about.
    bool ok() const { return status == 0 && warnings.empty(); }
};

// The areas counted by what the night did with them.
struct NightTotals {
    int examined = 0;
    int freedForInactivity = 0;
    int freedAtMaximumAge = 0;
    int kept = 0; // examined and not freed, countable or not
    int datesNotCountable = 0;
    int notExamined = 0; // vacant slots included
    int vacant = 0;

    int freed() const { return freedForInactivity + freedAtMaximumAge; }
};

inline NightTotals totalsOf(const NightReport &areas)
{
    NightTotals totals;
    for (const AreaReport &area : areas) {
        if (area.examination != Examination::examined) {
            ++totals.notExamined;
            totals.vacant += area.examination == Examination::vacant;
            continue;
        }
        ++totals.examined;
        if (area.verdict == Verdict::freedForInactivity)
            ++totals.freedForInactivity;
        else if (area.verdict == Verdict::freedAtMaximumAge)
            ++totals.freedAtMaximumAge;
        else
            ++totals.kept;
        totals.datesNotCountable += area.verdict == Verdict::kept && area.uncountable();
    }
    return totals;
}

} // namespace ksweep
