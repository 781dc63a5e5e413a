#pragma once

#include <optional>
#include <string>

#include "common/program_end.h"
#include "ksweep/removal_failure.h"
#include "ksweep/removal_journal.h"
#include "platform/directory.h"
#include "platform/host.h"

namespace ksweep {

// Where one file the removal writes stands against its journal, byte by
// byte (HACKING.md, "The removal", invariant 2).
enum class Written {
    none,    // as it was: no byte of the removal reached it
    partly,  // some did, and every byte in its range is the removal's own
    wholly,  // all the removal writes there is there
    changed, // it holds a byte the removal did not write: not ours to touch
};

// What a journal's removal comes to: what may be done with it, and for a
// recovery what was done (or, in a dry run, would be).
enum class RemovalOutcome {
    none,   // no journal
    keep,   // the door does not match it: nothing may be done
    undo,   // main.dat's record is not whole as after: its writes taken back (invariant 3)
    finish, // it is, and so are steps 3 and 4: its private file deleted (invariant 4)
};

// The door against a journal: each file's state, and what may be done.
struct RemovalState {
    Written log = Written::changed;
    Written notice = Written::changed;
    Written areaRecord = Written::changed;         // main.dat's record of the area
    RemovalOutcome outcome = RemovalOutcome::keep; // keep, undo or finish
    std::string mismatch;                          // for keep: what differs, for the sysop
    // Set when a file could not be read: then the reason.
    std::optional<platform::FileFailure> unreadable;
};

// ksweep.jnl, read no further than a journal can be long: the journal, or
// why it is not one of this program's (invariant 1), or why it could not
// be read.
struct JournalReading {
    std::optional<RemovalJournal> journal;
    std::string problem;
    std::optional<platform::FileFailure> unreadable;
};
JournalReading readJournal(platform::Directory &files);

// The files a removal had begun to write when it gave up. One not begun is
// as it was, without being read: what another writer put there since the
// plan is that writer's. The next run's recovery, knowing nothing of it,
// judges all three.
struct Begun {
    bool log = true;
    bool notice = true;
    bool areaRecord = true;
};

// The one judge of whether `journal` matches the door, used by a failing
// removal and by the next run alike.
RemovalState removalState(platform::Directory &files, const RemovalJournal &journal, Begun begun = {});

// What an undo could not take back: an operation that failed, or a file
// that another writer changed between the judgement and the cut (then what
// differs).
struct NotUndone {
    std::optional<platform::FileFailure> failure;
    std::string changed;
};

// Takes back what `state` found of the removal (invariant 3), proving each
// file's bytes again right before it cuts, writes back or removes them.
// Only for the undo verdict. Gives what it could not, or nothing when done.
std::optional<NotUndone> undoRemoval(platform::Directory &files, const RemovalJournal &journal,
                                     const RemovalState &state);

// What `notUndone` leaves, for the reason line of the run's end.
std::string notUndoneText(const NotUndone &notUndone, const RemovalJournal &journal);
// The run's end for `notUndone`; the journal stays.
RemovalFailure notUndoneFailure(const NotUndone &notUndone, const RemovalJournal &journal);

// Deletes the area's private file (step 6, invariant 9). Gives why not,
// except when it is not there.
std::optional<platform::FileFailure> removePrivateFile(platform::Directory &files, int area);
// The area as the sysop knows it, in UTF-8: "Chat Corner (area a)".
std::string areaAndLetter(const RemovalJournal &journal);
// What a failed deletion of it leaves, for the reason line.
std::string privateFileKept(const RemovalJournal &journal);

// What a run found of a removal an earlier run left unfinished.
struct Recovery {
    RemovalOutcome outcome = RemovalOutcome::none; // none, undo or finish
    int area = 0;
    std::string areaName;
};

// First thing of every run that changes the door, with the directory held:
// finishes or undoes the removal of ksweep.jnl by its verdict, then removes
// the journal (invariant 5); otherwise ends with status 1 and keeps it
// (invariants 1 and 4).
Recovery recoverRemoval(platform::Host &host);

// For the runs that only look (/S): a warning when ksweep.jnl is there,
// told as it is: a removal pending for its area, or a journal that no night
// will take (not this program's, or not matching the door), whose way on is
// --set-journal-aside.
void warnAboutPendingRemoval(platform::Host &host, common::ProgramMessages &messages);

// The sentence for the sysop about a recovery: what was, or would be, done.
std::string recoveryText(const Recovery &recovery, bool done);

} // namespace ksweep
