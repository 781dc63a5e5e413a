#pragma once

#include "common/program_end.h"
#include "platform/host.h"

namespace ksweep {

// KSWEEP20 --set-journal-aside: the way on when ksweep.jnl no longer
// matches the door (invariants 1 and 4 of HACKING.md, "The removal"). With
// the directory held it shows the journal's fields and what differs, then
// renames it to ksMMDDYY.jnl (the board's date; the first free of .jnl,
// .j02 to .j99), never deleting it, so that the next night goes on. A
// journal that still matches is left for the night to undo or finish, with
// status 1. Ends the program.
[[noreturn]] void setJournalAside(platform::Host &host, common::ProgramMessages &messages);

} // namespace ksweep
