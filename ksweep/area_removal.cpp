#include "ksweep/area_removal.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <variant>

#include "common/area_names.h"
#include "common/dates.h"
#include "common/door_file_update.h"
#include "common/message_ends.h"
#include "common/program_end.h"
#include "ksweep/day_count.h"
#include "ksweep/program_name.h"
#include "ksweep/removal_failure.h"
#include "ksweep/removal_journal.h"
#include "ksweep/removal_recovery.h"

namespace ksweep {

namespace {

using Writes = common::DoorFileUpdate::Writes;
using Undo = common::DoorFileUpdate::Undo;
using Creation = platform::Directory::Creation;

constexpr const char *mainName = "main.dat";

// Whether the area was freed, or why the run cannot go on.
using Freed = std::variant<bool, RemovalFailure>;

// Takes back what a removal given up before step 5 was whole wrote, through
// its journal alone (invariants 3, 4 and 6), then removes the journal
// (invariant 5). Gives what it could not take back; the journal then stays.
std::optional<NotUndone> takeBack(platform::Host &host, const RemovalJournal &journal, Begun begun)
{
    const RemovalState state = removalState(host.files, journal, begun);
    if (state.unreadable)
        return NotUndone{state.unreadable, {}};
    // A record wholly written whose flush failed is no commit: this run
    // knows it failed, and takes it back by its proof as any other part.
    if (state.outcome == RemovalOutcome::keep)
        return NotUndone{std::nullopt, state.mismatch};
    if (auto notUndone = undoRemoval(host.files, journal, state))
        return notUndone;
    if (auto failure = host.files.remove(journalName))
        return NotUndone{failure, {}};
    if (auto failure = host.files.sync())
        return NotUndone{failure, {}};
    return std::nullopt;
}

// Gives up a removal that failed before step 5 was whole, for `failure`,
// and gives the run's end, which says what it could not take back.
RemovalFailure abandonRemoval(platform::Host &host, const RemovalJournal &journal, const platform::FileFailure &failure,
                              Begun begun)
{
    if (const auto notUndone = takeBack(host, journal, begun))
        return {failure, notUndoneText(*notUndone, journal)};
    return {failure, {}};
}

// The board wrote to `file` of the area since the plan: the area is in use
// after all (invariant 7). What the removal wrote is taken back, and the area is left for
// the next night, with a warning.
Freed leaveInUse(platform::Host &host, const RemovalJournal &journal, Begun begun, std::string_view file,
                 common::ProgramMessages &messages)
{
    if (const auto notUndone = takeBack(host, journal, begun))
        return notUndoneFailure(*notUndone, journal);
    messages.warn(std::string(programName) + ": " + areaAndLetter(journal) + " is not freed: the board wrote to " +
                  std::string(file) + " while the night ran; the next night examines the area again");
    return false;
}

// Opens `update`'s file when it is there, and gives its size in `size`: -1
// when it is missing. A file that is there and will not open, or tell its
// size, fails the removal before anything is written.
std::optional<platform::FileFailure> openIfThere(platform::Directory &files, common::DoorFileUpdate &update,
                                                 const std::string &name, std::int64_t &size)
{
    size = -1;
    if (!update.openExisting()) {
        if (update.failure().error != ENOENT && platform::exists(files, name))
            return update.failure();
        return std::nullopt;
    }
    size = update.file().size();
    if (size < 0)
        return update.file().failure();
    return std::nullopt;
}

// A journal that was linked in before its create failed (at the
// directory's flush, say) describes a removal that wrote nothing: it goes,
// so that no later run undoes what never was. Only a file holding exactly
// `bytes` is this run's; anything else under the name is left alone. Gives
// what the sysop is told with the failure.
std::string dropUnwrittenJournal(platform::Directory &files, const platform::FileFailure &failure,
                                 const std::string &bytes)
{
    // Refused for a name taken: that file is not this run's.
    if (failure.error == EEXIST)
        return {};
    platform::Opened file = files.open(journalName, Creation::none);
    if (!file)
        return {};
    std::string held(bytes.size() + 1, '\0');
    const std::int64_t read = file->readAt(0, held.data(), held.size());
    file->close();
    if (read != static_cast<std::int64_t>(bytes.size()) || held.compare(0, bytes.size(), bytes) != 0)
        return {};
    if (!files.remove(journalName) && !files.sync())
        return {};
    return "nothing was written, but " + std::string(journalName) +
           " is left; the next night finds nothing of it written and removes it";
}

} // namespace

common::MessageRecord areaNotice(std::string_view owner, RemovalReason reason, std::int16_t number,
                                 const std::string &stamp)
{
    // Fixed by the door: every text byte for byte, "maxmium", "kestle" and
    // the blanks included; boards show and match them as they stand.
    common::MessageRecord notice;
    notice.from = "AutoMatic Maintenance";
    notice.stamp = stamp;
    notice.number = number;
    notice.to = "All";
    auto &lines = notice.lines;
    lines[0] = "@X8DThis Area Is Now Available!";
    lines[1] = "@X0F  ";
    if (reason == RemovalReason::maximumAge) {
        lines[2] = std::string(owner) + "@X0A has had this Kestle for the maxmium";
        lines[3] = "trial period.  You may now take over this Area!";
    } else {
        lines[2] = std::string(owner) + "@X0A has forfeited this kestle due to lack";
        lines[3] = "of support!  You may take over by becoming the new kestle-SysOp!!";
    }
    lines[4] = "\x1B";
    for (int line = 6; line <= 13; ++line)
        lines[static_cast<std::size_t>(line - 1)] = "  ";
    lines[13] = "@X0EPress \"@X0CT@X0E\" to take over this Kestle!";
    lines[14] = "  ";
    return notice;
}

namespace {

// The files a removal writes, open, and what it will write into them.
struct RemovalPlan {
    RemovalJournal journal;
    std::optional<common::DoorFileUpdate> log;
    std::optional<common::DoorFileUpdate> base;
    std::int64_t noticeIndex = 0;
    AreaRow freed;
};

// Reads main.dat's record of `row` into `onDisk` as the disk holds it,
// unused bytes and all, so that an undo puts back every byte of it.
std::optional<platform::FileFailure> readAreaRecord(platform::Host &host, const AreaRow &row, int area,
                                                    std::string &onDisk)
{
    platform::Opened file = host.files.open(mainName, Creation::none);
    if (!file)
        return file.failure;
    std::string record(common::AreaRecord::size, '\0');
    if (file->readAt(static_cast<std::int64_t>(area - 1) * common::AreaRecord::size, record.data(), record.size()) !=
        static_cast<std::int64_t>(record.size()))
        return file->failure();
    file->close();
    const std::string loaded = areaRecordOf(row);
    onDisk = common::AreaRecord::decode(record) == common::AreaRecord::decode(loaded) ? record : loaded;
    return std::nullopt;
}

// Reads what the removal needs and decides every byte it writes, the
// files that are there held open. Gives the failure of a file that fails
// it; nothing is written then.
std::optional<platform::FileFailure> planRemoval(platform::Host &host, const AreaRow &row, int area,
                                                 RemovalReason reason, RemovalPlan &plan)
{
    RemovalJournal &journal = plan.journal;
    journal.area = area;
    journal.areaName = row.name.str();
    // Fixed by the door: the blanks as they stand, two before "removed" and
    // two between the date and "Maximum".
    journal.logLine = logName(row.name.view()) + "  removed on " + todaySlashDate(host.clock) + " " +
                      (reason == RemovalReason::maximumAge ? " Maximum Days Exceeded!" : "due to inactivity.") + "\r\n";

    plan.log.emplace(host.files, "log.txt", Writes::atEnd, Undo::byJournal);
    if (auto failure = openIfThere(host.files, *plan.log, "log.txt", journal.logSizeBefore))
        return failure;

    // The notice's place follows from the base as it is now: in place of an
    // empty base's lone placeholder, else after the last record. An
    // existing base that cannot be opened is never created over.
    plan.base.emplace(host.files, common::messageBaseName(area), Writes::atAnyPlace, Undo::byJournal);
    plan.noticeIndex = 0;
    if (auto failure = openIfThere(host.files, *plan.base, common::messageBaseName(area), journal.baseSizeBefore))
        return failure;
    if (journal.baseSizeBefore >= 0) {
        platform::File &file = plan.base->file();
        const auto ends = common::readMessageEnds(file);
        if (!ends)
            return file.failure();
        plan.noticeIndex = ends->lastMessageIndex == 0 && ends->record0Number == -1 ? 0 : ends->lastMessageIndex + 1;
    }
    journal.noticeAt = plan.noticeIndex * static_cast<std::int64_t>(common::MessageRecord::size);
    journal.covered.clear();
    if (journal.noticeAt < journal.baseSizeBefore) {
        journal.covered.assign(static_cast<std::size_t>(std::min<std::int64_t>(
                                   journal.baseSizeBefore - journal.noticeAt, common::MessageRecord::size)),
                               '\0');
        platform::File &file = plan.base->file();
        if (file.readAt(journal.noticeAt, journal.covered.data(), journal.covered.size()) !=
            static_cast<std::int64_t>(journal.covered.size()))
            return file.failure();
    }

    if (auto failure = readAreaRecord(host, row, area, journal.areaBefore))
        return failure;
    plan.freed = row;
    plan.freed.msgCounter = static_cast<std::int16_t>(row.msgCounter + 1);
    journal.notice =
        areaNotice(row.owner.view(), reason, plan.freed.msgCounter, common::stampText(host.clock.now())).encode();
    plan.freed.owner = noOwner;
    plan.freed.name = abandonedName;
    journal.areaAfter = areaRecordOf(plan.freed);
    return std::nullopt;
}

// Makes the files the plan found missing, log.txt first. False when
// another run made one first: the plan no longer holds for that file. A
// create that fails gives up the removal.
Freed createPlanned(platform::Host &host, RemovalPlan &plan)
{
    const RemovalJournal &journal = plan.journal;
    if (journal.logSizeBefore < 0) {
        if (!plan.log->openOrCreate())
            return abandonRemoval(host, journal, plan.log->failure(), {false, false, false});
        if (!plan.log->created())
            return false;
    }
    if (journal.baseSizeBefore < 0) {
        if (!plan.base->openOrCreate())
            return abandonRemoval(host, journal, plan.base->failure(), {plan.log->created(), false, false});
        if (!plan.base->created())
            return false;
    }
    return true;
}

// How a write of the removal ended: done, given up because the board wrote
// to the same file since the plan (`begun` when the removal's bytes reached
// it all the same), or failed.
struct StepEnd {
    bool boardWrote = false;
    bool begun = false;
    std::optional<platform::FileFailure> failure;
};

// Whether `file` holds `bytes` at `at`; nothing when it cannot be read.
std::optional<bool> holds(platform::File &file, std::int64_t at, std::string_view bytes)
{
    std::string held(bytes.size(), '\0');
    const std::int64_t read = file.readAt(at, held.data(), held.size());
    if (read < 0)
        return std::nullopt;
    return read == static_cast<std::int64_t>(held.size()) && held == bytes;
}

// Writes `journal` over ksweep.jnl, flushed, when the notice landed
// elsewhere than planned, so that the byte proof and the next run find it
// there. Only its place and the base's size before change, so the length
// stays: a write torn by a power cut fails the checksum, and that journal
// is kept, unbelieved, which loses no byte.
void recordJournal(platform::Directory &files, const RemovalJournal &journal)
{
    common::DoorFileUpdate update(files, std::string(journalName), Writes::atAnyPlace, Undo::byJournal);
    if (update.openExisting() && update.writeRecord(0, journal.encode()))
        (void)update.commit();
    // Not recorded, the old journal does not match the base: the next run
    // keeps it and says so, and this run takes back by the journal here.
    update.rollBack();
}

// Appends the notice through a descriptor of its own in append mode, so
// that the kernel places it at the end whatever the board appended, and
// tells whether it landed where the journal has it. When the board
// appended in between, `journal` is moved to where it landed, and the
// board's bytes before it count as the base's before.
StepEnd appendNotice(platform::Host &host, std::optional<common::DoorFileUpdate> &base, const std::string &name,
                     RemovalJournal &journal)
{
    const auto planned = base->file().identity();
    const bool made = base->created();
    base->rollBack();
    base.emplace(host.files, name, Writes::atEnd, Undo::byJournal);
    if (!base->openExisting())
        return {false, false, base->failure()};
    platform::File &file = base->file();
    // Another file under the name since the plan is not the one planned. (A
    // preview's file changed in memory tells no identity.)
    const auto opened = file.identity();
    if (planned && opened && (planned->device != opened->device || planned->inode != opened->inode))
        return {true, false, std::nullopt};
    const std::int64_t size = file.size();
    if (size < 0)
        return {false, false, file.failure()};
    if (size != journal.noticeAt)
        return {true, false, std::nullopt};
    if (!base->append(journal.notice))
        return {false, true, base->failure()};
    const auto inPlace = holds(file, journal.noticeAt, journal.notice);
    if (!inPlace)
        return {false, true, file.failure()};
    if (!*inPlace) {
        const std::int64_t end = file.size();
        const std::int64_t landed = end - static_cast<std::int64_t>(journal.notice.size());
        if (end >= 0 && landed > journal.noticeAt && holds(file, landed, journal.notice).value_or(false)) {
            journal.baseSizeBefore = landed;
            journal.noticeAt = landed;
            recordJournal(host.files, journal);
        }
        return {true, true, std::nullopt};
    }
    if (!base->commit())
        return {false, true, base->failure()};
    // A new base's name is on the disk before main.dat counts on it.
    if (made)
        if (const auto failure = host.files.sync())
            return {false, true, failure};
    return {};
}

// Step 4: the notice, never over a byte the night did not write. After the
// last record it is appended (appendNotice); over an empty base's
// placeholder or a stray tail, which the journal keeps, the base is checked
// right before the write to hold what the plan found there.
StepEnd postNotice(platform::Host &host, RemovalPlan &plan, const std::string &name)
{
    RemovalJournal &journal = plan.journal;
    if (journal.covered.empty())
        return appendNotice(host, plan.base, name, journal);
    common::DoorFileUpdate &base = *plan.base;
    platform::File &file = base.file();
    const std::int64_t size = file.size();
    const auto asPlanned = holds(file, journal.noticeAt, journal.covered);
    if (size < 0 || !asPlanned)
        return {false, false, file.failure()};
    if (size != journal.baseSizeBefore || !*asPlanned)
        return {true, false, std::nullopt};
    if (!base.writeRecord(plan.noticeIndex, journal.notice))
        return {false, true, base.failure()};
    if (!base.commit())
        return {false, true, base.failure()};
    return {};
}

// Step 5, the commit: main.dat's record of the area, read again with the
// descriptor that writes it, so that a record the board rewrote since the
// plan is never written over.
StepEnd commitAreaRecord(platform::Host &host, const RemovalJournal &journal)
{
    common::DoorFileUpdate areaFile(host.files, mainName, Writes::atAnyPlace, Undo::byJournal);
    if (!areaFile.openExisting())
        return {false, false, areaFile.failure()};
    const std::int64_t at = static_cast<std::int64_t>(journal.area - 1) * common::AreaRecord::size;
    std::string held(common::AreaRecord::size, '\0');
    const std::int64_t read = areaFile.file().readAt(at, held.data(), held.size());
    if (read < 0) {
        const platform::FileFailure failure = areaFile.file().failure();
        areaFile.rollBack();
        return {false, false, failure};
    }
    if (read != static_cast<std::int64_t>(held.size()) || held != journal.areaBefore) {
        areaFile.rollBack();
        return {true, false, std::nullopt};
    }
    areaFile.writeRecord(journal.area - 1, journal.areaAfter);
    if (!areaFile.commit())
        return {false, true, areaFile.failure()};
    return {};
}

// The steps and invariants of a removal are those of HACKING.md, "The
// removal"; the numbers below are theirs.
Freed freeArea(platform::Host &host, AreaTable &table, int area, RemovalReason reason,
               common::ProgramMessages &messages)
{
    AreaRow &row = table.row(area);

    host.console.write("Removing ");
    host.console.write(row.name.view());
    host.console.write("...  ");
    host.console.lineEnd();

    // A file the plan found missing may be made by another writer before
    // this run makes it; the plan is then made again, from the file as it
    // is, before anything is written into it.
    RemovalPlan plan;
    // Steps 1 and 2.
    for (int attempt = 1;; ++attempt) {
        if (auto failure = planRemoval(host, row, area, reason, plan))
            return RemovalFailure{failure, {}};
        const std::string bytes = plan.journal.encode();
        if (auto failure = host.files.createWhole(journalName, bytes))
            return RemovalFailure{failure, dropUnwrittenJournal(host.files, *failure, bytes)};
        const Freed created = createPlanned(host, plan);
        if (const auto *failure = std::get_if<RemovalFailure>(&created))
            return *failure;
        if (std::get<bool>(created))
            break;
        plan.log->rollBack();
        plan.base->rollBack();
        const Begun made{plan.log->created(), plan.base->created(), false};
        if (attempt == 3)
            return abandonRemoval(host, plan.journal, {"create", common::messageBaseName(area), EAGAIN}, made);
        if (const auto notUndone = takeBack(host, plan.journal, made))
            return notUndoneFailure(*notUndone, plan.journal);
    }
    RemovalJournal &journal = plan.journal;

    // Step 3.
    plan.log->append(journal.logLine);
    if (!plan.log->commit())
        return abandonRemoval(host, journal, plan.log->failure(), {true, plan.base->created(), false});

    // Step 4.
    const bool baseMade = plan.base->created();
    const StepEnd notice = postNotice(host, plan, common::messageBaseName(area));
    plan.base->rollBack();
    if (notice.failure)
        return abandonRemoval(host, journal, *notice.failure, {true, notice.begun || baseMade, false});
    if (notice.boardWrote)
        return leaveInUse(host, journal, {true, notice.begun || baseMade, false}, common::messageBaseName(area),
                          messages);

    // Step 5, the commit.
    const StepEnd commit = commitAreaRecord(host, journal);
    if (commit.failure)
        return abandonRemoval(host, journal, *commit.failure, {true, true, commit.begun});
    if (commit.boardWrote)
        return leaveInUse(host, journal, {true, true, false}, mainName, messages);
    row = plan.freed;

    // Steps 6 and 7: what is left the next run would finish.
    if (auto failure = removePrivateFile(host.files, area))
        return RemovalFailure{failure, privateFileKept(journal)};
    if (auto failure = host.files.sync())
        return RemovalFailure{failure, {}};
    if (auto failure = host.files.remove(journalName))
        return RemovalFailure{failure, {}};
    if (auto failure = host.files.sync())
        return RemovalFailure{failure, {}};
    return true;
}

} // namespace

// The one place a removal ends the run: its steps give their failure back
// to it.
bool removeArea(platform::Host &host, AreaTable &table, int area, RemovalReason reason,
                common::ProgramMessages &messages)
{
    // Termination waits until the area is wholly freed or the run has ended.
    platform::CriticalSection critical(host.signals);
    const Freed freed = freeArea(host, table, area, reason, messages);
    if (const auto *failure = std::get_if<RemovalFailure>(&freed)) {
        if (failure->failure)
            common::endProgram(*failure->failure, failure->text);
        common::endProgram(1, failure->text);
    }
    return std::get<bool>(freed);
}

} // namespace ksweep
