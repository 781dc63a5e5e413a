#pragma once

#include <string>

#include "ksdump/problems.h"

namespace ksdump {

// What the door view says of ksweep.jnl, the journal a stopped removal of
// KSWEEP20 leaves: null when there is none; else its state, "pending" (a
// journal KSWEEP20 wrote whole, for the area named: the next night finishes
// or undoes the removal, or tells what no longer matches) or "unusable"
// (not one KSWEEP20 wrote whole: no night takes it, and KSWEEP20
// --set-journal-aside puts it aside), with the problem.
Json journalSummary(const std::string &folder);

} // namespace ksdump
