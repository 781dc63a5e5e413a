#pragma once

#include <optional>
#include <string>

#include "common/program_end.h"
#include "ksweep/removal_journal.h"
#include "platform/directory.h"
#include "platform/host.h"

namespace ksweep {

// How far a removal's writes into one file have come, by its bytes.
enum class Written {
    none,      // the file is as it was
    partly,    // stopped part-way: a prefix of what the removal writes
    wholly,    // all the removal writes is there
    otherwise, // the file holds something the removal did not write
};

// Where log.txt, the message base and (when `withAreaRecord`) main.dat
// stand against `journal`.
struct RemovalState {
    Written log = Written::otherwise;
    Written notice = Written::otherwise;
    enum class Record { before, after, otherwise } areaRecord = Record::otherwise;
    // Empty when every file could be read; then the reason.
    std::optional<platform::FileFailure> unreadable;
};
RemovalState removalState(platform::Directory &files, const RemovalJournal &journal, bool withAreaRecord = true);

// Takes back what a removal wrote of its log line and notice, by `journal`
// (a file it created is removed, one that was there cut back and its
// covered bytes written back). Gives why not, or nothing when it is done.
std::optional<platform::FileFailure> undoRemoval(platform::Directory &files, const RemovalJournal &journal);

// What a run found of a removal an earlier run left unfinished.
struct Recovery {
    enum class Kind {
        none,     // no journal
        undone,   // main.dat did not show the area freed: its writes taken back
        finished, // main.dat did: its private file deleted
        cutShort, // the journal itself was never finished: the removal never began
    } kind = Kind::none;
    int area = 0;
    std::string areaName;
};

// First thing of every run that changes the door, with the directory held:
// finishes or undoes the removal of ksweep.jnl, then removes the journal.
// A journal that does not match the door is never acted on: the program
// ends with status 1 and keeps it for the sysop.
Recovery recoverRemoval(platform::Host &host);

// For the runs that only look (/S): a warning when a removal is pending.
void warnAboutPendingRemoval(platform::Host &host, common::ProgramMessages &messages);

// The sentence for the sysop about a recovery: what was, or would be, done.
std::string recoveryText(const Recovery &recovery, bool done);

} // namespace ksweep
