#include "ksweep/removal_recovery.h"

#include <algorithm>
#include <cerrno>
#include <variant>

#include "common/area_names.h"
#include "common/record_io.h"
#include "common/records.h"
#include "ksweep/program_name.h"
#include "platform/cp437.h"

namespace ksweep {

namespace {

using Creation = platform::Directory::Creation;

// One range the removal writes: `after` at `at` over a file of `sizeBefore`
// bytes (-1: missing) whose bytes there were `before`.
struct WrittenRange {
    std::string name;
    std::int64_t sizeBefore;
    std::int64_t at;
    // The two views point into the journal the range was made from, which must outlive it.
    std::string_view before;
    std::string_view after;
};

// How one file stands against its range, and for `changed` what differs.
struct FileState {
    Written written = Written::changed;
    std::string mismatch;
    std::int64_t size = -1; // the size it was judged at
};

std::string changedText(const std::string &name, const std::string &what)
{
    return name + " has changed since: " + what;
}

// Classifies the bytes of `range` in the open `file` by invariant 2, reading no
// more than the range.
std::optional<platform::FileFailure> classifyOpen(platform::File &file, const WrittenRange &range, FileState &state)
{
    const std::int64_t size = file.size();
    if (size < 0)
        return file.failure();
    const std::int64_t oldSize = std::max<std::int64_t>(range.sizeBefore, 0);
    const std::int64_t end = range.at + static_cast<std::int64_t>(range.after.size());
    const std::int64_t newSize = std::max(oldSize, end);
    state.size = size;
    state.written = Written::changed;
    if (size < oldSize || size > newSize) {
        state.mismatch = changedText(range.name, "it is " + std::to_string(size) + " bytes long, not " +
                                                     std::to_string(oldSize) + " to " + std::to_string(newSize));
        return std::nullopt;
    }
    std::string held(static_cast<std::size_t>(std::clamp<std::int64_t>(size - range.at, 0, end - range.at)), '\0');
    if (!held.empty() && file.readAt(range.at, held.data(), held.size()) != static_cast<std::int64_t>(held.size()))
        return file.failure();

    // A byte is the removal's own when it is the byte before or after at its
    // place, or a zero past the old end (a sector not yet written).
    bool asBefore = size == oldSize && range.sizeBefore >= 0;
    bool asAfter = size == newSize;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const std::int64_t place = range.at + static_cast<std::int64_t>(i);
        const bool isBefore = place < range.sizeBefore && i < range.before.size() && held[i] == range.before[i];
        const bool isAfter = held[i] == range.after[i];
        if (!isBefore && !isAfter && !(place >= oldSize && held[i] == '\0')) {
            state.mismatch = changedText(range.name, "its byte " + std::to_string(place) + " is not the removal's");
            return std::nullopt;
        }
        asBefore = asBefore && isBefore;
        asAfter = asAfter && isAfter;
    }
    state.written = asAfter ? Written::wholly : asBefore ? Written::none : Written::partly;
    return std::nullopt;
}

// The same for the file of `range` by its name.
std::optional<platform::FileFailure> classifyRange(platform::Directory &files, const WrittenRange &range,
                                                   FileState &state)
{
    platform::Opened file = files.open(range.name, Creation::none);
    if (!file) {
        if (file.failure.error != ENOENT)
            return file.failure;
        // Missing: as it was only if it was missing.
        state.written = range.sizeBefore < 0 ? Written::none : Written::changed;
        if (range.sizeBefore >= 0)
            state.mismatch = changedText(range.name, "it is missing");
        return std::nullopt;
    }
    const auto failure = classifyOpen(*file, range, state);
    file->close();
    return failure;
}

// The three ranges of a removal, in the order it writes them.
struct Ranges {
    WrittenRange log, notice, areaRecord;
};

// `mainSize` matters only for judging. A main.dat too short to hold the record gets a sizeBefore
// reaching to the record's end, so sortRange reports it as changed. undoRemoval passes 0, as it
// never cuts main.dat. The result holds views into `journal`.
Ranges rangesOf(const RemovalJournal &journal, std::int64_t mainSize)
{
    // Areas count from 1, so area 1 has its record at offset 0.
    const std::int64_t recordAt = static_cast<std::int64_t>(journal.area - 1) * common::AreaRecord::size;
    return {
        {"log.txt", journal.logSizeBefore, std::max<std::int64_t>(journal.logSizeBefore, 0), "", journal.logLine},
        {common::messageBaseName(journal.area), journal.baseSizeBefore, journal.noticeAt, journal.covered,
         journal.notice},
        // Written in place: main.dat keeps its size.
        {"main.dat", std::max(mainSize, recordAt + static_cast<std::int64_t>(common::AreaRecord::size)), recordAt,
         journal.areaBefore, journal.areaAfter},
    };
}

// Gives -1 both for a missing file and for a failure; only `unreadable` tells them apart, so
// callers look at it first.
std::int64_t mainSizeOf(platform::Directory &files, std::optional<platform::FileFailure> &unreadable)
{
    platform::Opened file = files.open("main.dat", Creation::none);
    if (!file) {
        if (file.failure.error != ENOENT)
            unreadable = file.failure;
        return -1;
    }
    const std::int64_t size = file->size();
    if (size < 0)
        unreadable = file->failure();
    file->close();
    return size;
}

// The area as the sysop knows it, e.g. "Chat Corner (area a)".
std::string nameAndLetter(const Recovery &recovery)
{
    return recovery.areaName + " (area " + common::areaLetter(recovery.area) + ")";
}

RemovalFailure journalKept(const std::string &why)
{
    return {std::nullopt, std::string(programName) + ": " + std::string(journalName) + why +
                              "; nothing done, and it is kept; see --set-journal-aside (KSWEEP20(1), FILES)"};
}

// A journal that never becomes a removal's end: the sysop's way on is
// --set-journal-aside, never the next night.
std::string unusableText(const std::string &problem)
{
    return " is not a journal this program wrote whole (" + problem + ")";
}

std::string mismatchText(const Recovery &recovery, const std::string &mismatch)
{
    return ", left by a run stopped while freeing " + platform::cp437ToUtf8(nameAndLetter(recovery)) +
           ", does not match the door (" + mismatch + ")";
}

} // namespace

std::optional<platform::FileFailure> removePrivateFile(platform::Directory &files, int area)
{
    // Only "not there" is done: a private file that stays would go to the
    // area's next owner.
    auto failure = files.remove(common::privateFileName(area));
    if (failure && failure->error == ENOENT)
        return std::nullopt;
    return failure;
}

std::string areaAndLetter(const RemovalJournal &journal)
{
    return platform::cp437ToUtf8(nameAndLetter({RemovalOutcome::none, journal.area, journal.areaName}));
}

std::string privateFileKept(const RemovalJournal &journal)
{
    return areaAndLetter(journal) + " is freed, but its private file is still there; " + std::string(journalName) +
           " is kept, and the next night deletes the file once this is mended";
}

std::string notUndoneText(const NotUndone &notUndone, const RemovalJournal &journal)
{
    const std::string left = "the removal of " + areaAndLetter(journal) + " is not wholly taken back, and " +
                             std::string(journalName) + " is kept (see KSWEEP20(1), FILES)";
    if (notUndone.failure) {
        // "cannot truncate msga.dat: ..." without the program's name.
        const std::string line = common::failureLine(programName, *notUndone.failure);
        return "then " + line.substr(programName.size() + 2) + "; " + left;
    }
    return notUndone.changed + "; " + left;
}

RemovalFailure notUndoneFailure(const NotUndone &notUndone, const RemovalJournal &journal)
{
    if (notUndone.failure)
        return {notUndone.failure, "the removal of " + areaAndLetter(journal) + " is not wholly taken back, and " +
                                       std::string(journalName) + " is kept (see KSWEEP20(1), FILES)"};
    return {std::nullopt, std::string(programName) + ": " + notUndoneText(notUndone, journal)};
}

JournalReading readJournal(platform::Directory &files)
{
    JournalReading reading;
    platform::Opened file = files.open(journalName, Creation::none);
    if (!file) {
        reading.unreadable = file.failure;
        return reading;
    }
    std::string bytes(journalSizeLimit + 1, '\0');
    const std::int64_t read = file->readAt(0, bytes.data(), bytes.size());
    if (read < 0) {
        reading.unreadable = file->failure();
        return reading;
    }
    file->close();
    if (read > static_cast<std::int64_t>(journalSizeLimit)) {
        reading.problem = "it is longer than any journal it writes";
        return reading;
    }
    bytes.resize(static_cast<std::size_t>(read));
    reading.journal = RemovalJournal::decode(bytes, reading.problem);
    return reading;
}

RemovalState removalState(platform::Directory &files, const RemovalJournal &journal, Begun begun)
{
    RemovalState state;
    const std::int64_t mainSize = mainSizeOf(files, state.unreadable);
    if (state.unreadable)
        return state;
    const Ranges ranges = rangesOf(journal, mainSize);
    // A file not begun is as it was, whatever another writer put there.
    FileState log{Written::none, {}, -1}, notice{Written::none, {}, -1}, record{Written::none, {}, -1};
    if ((begun.log && (state.unreadable = classifyRange(files, ranges.log, log))) ||
        (begun.notice && (state.unreadable = classifyRange(files, ranges.notice, notice))))
        return state;
    if (begun.areaRecord) {
        if (mainSize < 0)
            record = {Written::changed, changedText("main.dat", "it is missing"), -1};
        else if ((state.unreadable = classifyRange(files, ranges.areaRecord, record)))
            return state;
    }
    state.log = log.written;
    state.notice = notice.written;
    state.areaRecord = record.written;

    for (const FileState *file : {&log, &notice, &record})
        if (file->written == Written::changed) {
            state.mismatch = file->mismatch;
            return state;
        }
    if (state.areaRecord != Written::wholly) {
        state.outcome = RemovalOutcome::undo;
        return state;
    }
    // Freed in main.dat: steps 3 and 4 were flushed before step 5 began.
    if (state.log != Written::wholly || state.notice != Written::wholly) {
        state.mismatch = (state.log != Written::wholly ? ranges.log.name : ranges.notice.name) +
                         " is not whole, though main.dat shows the area freed";
        return state;
    }
    state.outcome = RemovalOutcome::finish;
    return state;
}

namespace {

// Takes back what the removal wrote of `range`, judged `written`, proving
// the bytes again with the descriptor that cuts them (invariants 3 and 8): a
// write of another that landed since the judgement is never taken with
// them. What is left between the proof and the cut is the one call.
std::optional<NotUndone> undoRange(platform::Directory &files, WrittenRange range, bool inPlace)
{
    platform::Opened file = files.open(range.name, Creation::none);
    if (!file) {
        if (range.sizeBefore < 0 && file.failure.error == ENOENT)
            return std::nullopt; // made by the removal, and gone already
        return NotUndone{file.failure, {}};
    }
    if (inPlace) {
        // Written in place: the file keeps the size it has.
        const std::int64_t size = file->size();
        if (size < 0)
            return NotUndone{file->failure(), {}};
        range.sizeBefore = std::max(size, range.at + static_cast<std::int64_t>(range.after.size()));
    }
    FileState now;
    if (auto failure = classifyOpen(*file, range, now))
        return NotUndone{failure, {}};
    if (now.written == Written::changed)
        return NotUndone{std::nullopt, now.mismatch};
    if (now.written == Written::none)
        return std::nullopt;
    if (range.sizeBefore < 0) {
        // Made by the removal, and holding only its bytes: it goes, and so
        // does its name.
        file->close();
        if (auto failure = files.remove(range.name); failure && failure->error != ENOENT)
            return NotUndone{failure, {}};
        return std::nullopt;
    }
    if ((!inPlace && now.size > range.sizeBefore && !file->truncate(range.sizeBefore)) ||
        (!range.before.empty() && !file->writeAt(range.at, range.before)) || !common::finishWritten(*file))
        return NotUndone{file->failure(), {}};
    return std::nullopt;
}

} // namespace

std::optional<NotUndone> undoRemoval(platform::Directory &files, const RemovalJournal &journal,
                                     const RemovalState &state)
{
    const Ranges ranges = rangesOf(journal, 0);
    const std::pair<const WrittenRange *, Written> parts[] = {
        {&ranges.log, state.log}, {&ranges.notice, state.notice}, {&ranges.areaRecord, state.areaRecord}};
    for (const auto &[range, written] : parts) {
        if (written == Written::none)
            continue;
        if (auto notUndone = undoRange(files, *range, range == &ranges.areaRecord))
            return notUndone;
    }
    if (auto failure = files.sync())
        return NotUndone{failure, {}};
    return std::nullopt;
}

namespace {

// Finishes or undoes the removal of ksweep.jnl by its outcome, then removes
// the journal (invariant 5).
std::variant<Recovery, RemovalFailure> recoverFromJournal(platform::Directory &files)
{
    const JournalReading reading = readJournal(files);
    if (reading.unreadable)
        return RemovalFailure{reading.unreadable, {}};
    if (!reading.journal)
        return journalKept(unusableText(reading.problem));
    const RemovalJournal *journal = &*reading.journal;
    Recovery recovery;
    recovery.area = journal->area;
    recovery.areaName = journal->areaName;

    const RemovalState state = removalState(files, *journal);
    if (state.unreadable)
        return RemovalFailure{state.unreadable, {}};
    if (state.outcome == RemovalOutcome::keep)
        return journalKept(mismatchText(recovery, state.mismatch));
    if (state.outcome == RemovalOutcome::finish) {
        if (const auto failure = removePrivateFile(files, journal->area))
            return RemovalFailure{failure, privateFileKept(*journal)};
    } else if (const auto notUndone = undoRemoval(files, *journal, state)) {
        return notUndoneFailure(*notUndone, *journal);
    }
    recovery.outcome = state.outcome;
    if (auto failure = files.sync())
        return RemovalFailure{failure, {}};
    if (auto failure = files.remove(journalName))
        return RemovalFailure{failure, {}};
    if (auto failure = files.sync())
        return RemovalFailure{failure, {}};
    return recovery;
}

} // namespace

// The one place the recovery ends the run: its helpers give their failure
// back to it.
Recovery recoverRemoval(platform::Host &host)
{
    if (!platform::exists(host.files, journalName))
        return {};

    // Termination waits: the recovery is a removal's end too.
    platform::CriticalSection critical(host.signals);
    const auto recovered = recoverFromJournal(host.files);
    if (const auto *failure = std::get_if<RemovalFailure>(&recovered)) {
        if (failure->failure)
            common::endProgram(*failure->failure, failure->text);
        common::endProgram(1, failure->text);
    }
    return std::get<Recovery>(recovered);
}

void warnAboutPendingRemoval(platform::Host &host, common::ProgramMessages &messages)
{
    platform::Directory &files = host.files;
    if (!platform::exists(files, journalName))
        return;
    const std::string start = std::string(programName) + ": " + std::string(journalName);
    const std::string wayOn = "; see --set-journal-aside (KSWEEP20(1), FILES)";
    const JournalReading reading = readJournal(files);
    if (!reading.journal) {
        messages.warn(start + unusableText(reading.problem) + wayOn);
        return;
    }
    const Recovery recovery{RemovalOutcome::none, reading.journal->area, reading.journal->areaName};
    const RemovalState state = removalState(files, *reading.journal);
    if (!state.unreadable && state.outcome == RemovalOutcome::keep) {
        messages.warn(start + mismatchText(recovery, state.mismatch) + wayOn);
        return;
    }
    messages.warn(start + ": the removal of " + platform::cp437ToUtf8(nameAndLetter(recovery)) +
                  " that a stopped run left unfinished is pending; the next night (or /C) finishes or undoes it");
}

std::string recoveryText(const Recovery &recovery, bool done)
{
    const std::string left = "the removal of " + nameAndLetter(recovery) + " that a stopped run left unfinished";
    switch (recovery.outcome) {
    case RemovalOutcome::undo:
        return done ? "undid " + left + "; the area is freed anew if it is still due"
                    : left + " is pending; the night would undo it, and free the area anew if it is still due";
    case RemovalOutcome::finish:
        return done ? "finished " + left + " (its private file)"
                    : left + " is pending; the night would finish it (its private file)";
    case RemovalOutcome::none:
    case RemovalOutcome::keep: // a recovery that keeps the journal ends the run
        break;
    }
    return "no removal was left unfinished";
}

} // namespace ksweep
