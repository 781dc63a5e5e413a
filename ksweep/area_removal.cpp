#include "ksweep/area_removal.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "common/area_names.h"
#include "common/dates.h"
#include "common/door_file_update.h"
#include "common/message_ends.h"
#include "common/program_end.h"
#include "ksweep/day_count.h"
#include "ksweep/removal_journal.h"
#include "ksweep/removal_recovery.h"

namespace ksweep {

namespace {

using Writes = common::DoorFileUpdate::Writes;

// Gives up a removal that failed before step 5 was whole: what it wrote is
// taken back when the door still matches its journal, and the journal goes;
// otherwise the journal stays for the next run (invariant 4).
[[noreturn]] void abandonRemoval(platform::Host &host, const RemovalJournal &journal,
                                 const platform::FileFailure &failure)
{
    const RemovalState state = removalState(host.files, journal);
    if (!state.unreadable && state.verdict == RemovalState::Verdict::undo && !undoRemoval(host.files, journal, state) &&
        !host.files.remove(journalName))
        (void)host.files.sync();
    common::endProgram(failure);
}

// Opens `update`'s file when it is there; a file that is there and will not
// open ends the run before anything is written. False when it is missing.
bool openIfThere(platform::Directory &files, common::DoorFileUpdate &update, const std::string &name)
{
    if (update.openExisting())
        return true;
    if (update.failure().error != ENOENT && platform::exists(files, name))
        common::endProgram(update.failure());
    return false;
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

// main.dat's record of `row` as the disk holds it, unused bytes and all, so
// that an undo puts back every byte of it.
std::string areaRecordOnDisk(platform::Host &host, const AreaRow &row, int area)
{
    platform::Opened file = host.files.open("main.dat", platform::Directory::Creation::none);
    if (!file)
        common::endProgram(file.failure);
    std::string record(common::AreaRecord::size, '\0');
    if (file->readAt(static_cast<std::int64_t>(area - 1) * common::AreaRecord::size, record.data(), record.size()) !=
        static_cast<std::int64_t>(record.size()))
        common::endProgram(file->failure());
    file->close();
    const std::string loaded = areaRecordOf(row);
    return common::AreaRecord::decode(record) == common::AreaRecord::decode(loaded) ? record : loaded;
}

// Reads what the removal needs and decides every byte it writes, the
// files that are there held open. Ends the run, nothing written, when a
// file fails it.
void planRemoval(platform::Host &host, const AreaRow &row, int area, RemovalReason reason, RemovalPlan &plan)
{
    RemovalJournal &journal = plan.journal;
    journal.area = area;
    journal.areaName = row.name.str();
    // Fixed by the door: the blanks as they stand, two before "removed" and
    // two between the date and "Maximum".
    journal.logLine = logName(row.name.view()) + "  removed on " + todaySlashDate(host.clock) + " " +
                      (reason == RemovalReason::maximumAge ? " Maximum Days Exceeded!" : "due to inactivity.") + "\r\n";

    plan.log.emplace(host.files, "log.txt", Writes::atEnd);
    journal.logSizeBefore = -1;
    if (openIfThere(host.files, *plan.log, "log.txt")) {
        journal.logSizeBefore = plan.log->file().size();
        if (journal.logSizeBefore < 0)
            common::endProgram(plan.log->file().failure());
    }

    // The notice's place follows from the base as it is now: in place of an
    // empty base's lone placeholder, else after the last record. An
    // existing base that cannot be opened is never created over.
    plan.base.emplace(host.files, common::messageBaseName(area));
    plan.noticeIndex = 0;
    journal.baseSizeBefore = -1;
    if (openIfThere(host.files, *plan.base, common::messageBaseName(area))) {
        platform::File &file = plan.base->file();
        journal.baseSizeBefore = file.size();
        if (journal.baseSizeBefore < 0)
            common::endProgram(file.failure());
        const auto ends = common::readMessageEnds(file);
        if (!ends)
            common::endProgram(file.failure());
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
            common::endProgram(file.failure());
    }

    journal.areaBefore = areaRecordOnDisk(host, row, area);
    plan.freed = row;
    plan.freed.msgCounter = static_cast<std::int16_t>(row.msgCounter + 1);
    journal.notice =
        areaNotice(row.owner.view(), reason, plan.freed.msgCounter, common::stampText(host.clock.now())).encode();
    plan.freed.owner = noOwner;
    plan.freed.name = abandonedName;
    journal.areaAfter = areaRecordOf(plan.freed);
}

// Makes a file the plan found missing. False when another run made it
// first: the plan no longer holds for that file.
bool createPlanned(const RemovalPlan &plan, common::DoorFileUpdate &update, std::int64_t sizeBefore,
                   platform::Host &host)
{
    if (sizeBefore >= 0)
        return true;
    if (!update.openOrCreate())
        abandonRemoval(host, plan.journal, update.failure());
    return update.created();
}

} // namespace

// The steps and invariants of a removal are those of HACKING.md, "The
// removal"; the numbers below are theirs.
void removeArea(platform::Host &host, AreaTable &table, int area, RemovalReason reason)
{
    // Termination waits until the area is wholly freed or the run has ended.
    platform::CriticalSection critical(host.signals);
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
        planRemoval(host, row, area, reason, plan);
        if (const auto failure = host.files.createWhole(journalName, plan.journal.encode()))
            common::endProgram(*failure);
        if (createPlanned(plan, *plan.log, plan.journal.logSizeBefore, host) &&
            createPlanned(plan, *plan.base, plan.journal.baseSizeBefore, host))
            break;
        plan.log->rollBack();
        plan.base->rollBack();
        if (attempt == 3 || host.files.remove(journalName))
            abandonRemoval(host, plan.journal, {"create", common::messageBaseName(area), EAGAIN});
    }
    const RemovalJournal &journal = plan.journal;

    // Step 3.
    plan.log->append(journal.logLine);
    if (!plan.log->commit())
        abandonRemoval(host, journal, plan.log->failure());

    // Step 4.
    plan.base->writeRecord(plan.noticeIndex, journal.notice);
    if (!plan.base->commit())
        abandonRemoval(host, journal, plan.base->failure());

    // Step 5, the commit.
    const AreaRow before = row;
    row = plan.freed;
    if (const auto failure = writeAreaRecord(host, table, area)) {
        row = before;
        abandonRemoval(host, journal, *failure);
    }

    // Steps 6 and 7: what is left the next run would finish.
    (void)host.files.remove(common::privateFileName(area));
    if (const auto failure = host.files.sync())
        common::endProgram(*failure);
    if (const auto failure = host.files.remove(journalName))
        common::endProgram(*failure);
    if (const auto failure = host.files.sync())
        common::endProgram(*failure);
}

} // namespace ksweep
