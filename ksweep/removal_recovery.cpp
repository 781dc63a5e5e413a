#include "ksweep/removal_recovery.h"

#include <algorithm>
#include <cerrno>

#include "common/area_names.h"
#include "common/record_io.h"
#include "common/records.h"
#include "ksweep/program_name.h"

namespace ksweep {

namespace {

using Creation = platform::Directory::Creation;

// What a file holds from `from` on; `present` false when it is missing.
struct Tail {
    bool present = false;
    std::int64_t size = 0;
    std::string bytes;
};

std::optional<platform::FileFailure> readTail(platform::Directory &files, const std::string &name, std::int64_t from,
                                              Tail &tail)
{
    platform::Opened file = files.open(name, Creation::none);
    if (!file)
        return file.failure.error == ENOENT ? std::nullopt : std::optional(file.failure);
    tail.present = true;
    tail.size = file->size();
    if (tail.size < 0)
        return file->failure();
    from = std::clamp<std::int64_t>(from, 0, tail.size);
    tail.bytes.assign(static_cast<std::size_t>(tail.size - from), '\0');
    if (!tail.bytes.empty() && file->readAt(from, tail.bytes.data(), tail.bytes.size()) != tail.size - from)
        return file->failure();
    file->close();
    return std::nullopt;
}

// How far `written`, put at `at` over a file of `sizeBefore` bytes (-1: none)
// whose old bytes from `at` on were `covered`, has reached the file.
Written writtenState(const Tail &tail, std::int64_t sizeBefore, std::int64_t at, std::string_view written,
                     std::string_view covered)
{
    if (sizeBefore < 0) {
        if (!tail.present)
            return Written::none;
        // Made by the removal: nothing but a prefix of its bytes.
        const std::string_view held = tail.bytes;
        if (held.size() > written.size() || written.substr(0, held.size()) != held)
            return Written::otherwise;
        return held.size() == written.size() ? Written::wholly : Written::partly;
    }
    if (!tail.present || tail.size < at)
        return Written::otherwise;
    // A prefix of the written bytes, then the old ones as far as they went.
    const std::string_view held = tail.bytes; // the file from `at` on
    std::size_t k = 0;
    while (k < held.size() && k < written.size() && held[k] == written[k])
        ++k;
    for (;; --k) {
        const std::int64_t size = std::max(sizeBefore, at + static_cast<std::int64_t>(k));
        const std::size_t rest = static_cast<std::size_t>(size - at);
        if (size == tail.size && held.substr(k) == covered.substr(std::min(k, covered.size()), rest - k)) {
            if (k == written.size())
                return Written::wholly;
            return k == 0 ? Written::none : Written::partly;
        }
        if (k == 0)
            return Written::otherwise;
    }
}

std::string where(const Recovery &recovery)
{
    return recovery.areaName + " (area " + common::areaLetter(recovery.area) + ")";
}

} // namespace

RemovalState removalState(platform::Directory &files, const RemovalJournal &journal, bool withAreaRecord)
{
    RemovalState state;
    Tail log, base, main;
    if ((state.unreadable = readTail(files, "log.txt", journal.logSizeBefore, log)) ||
        (state.unreadable = readTail(files, common::messageBaseName(journal.area), journal.noticeAt, base)) ||
        (withAreaRecord && (state.unreadable = readTail(files, "main.dat", 0, main))))
        return state;
    state.log = writtenState(log, journal.logSizeBefore, journal.logSizeBefore, journal.logLine, "");
    state.notice = writtenState(base, journal.baseSizeBefore, journal.noticeAt, journal.notice, journal.covered);

    const std::size_t at = static_cast<std::size_t>(journal.area - 1) * common::AreaRecord::size;
    if (main.present && main.bytes.size() / common::AreaRecord::size == common::areaCount) {
        const auto record =
            common::AreaRecord::decode(std::string_view(main.bytes).substr(at, common::AreaRecord::size));
        if (record == common::AreaRecord::decode(journal.areaAfter))
            state.areaRecord = RemovalState::Record::after;
        else if (record == common::AreaRecord::decode(journal.areaBefore))
            state.areaRecord = RemovalState::Record::before;
    }
    return state;
}

std::optional<platform::FileFailure> undoRemoval(platform::Directory &files, const RemovalJournal &journal)
{
    struct Part {
        std::string name;
        std::int64_t sizeBefore;
        std::int64_t at;
        const std::string &covered;
    };
    const std::string none;
    for (const Part &part :
         {Part{"log.txt", journal.logSizeBefore, journal.logSizeBefore, none},
          Part{common::messageBaseName(journal.area), journal.baseSizeBefore, journal.noticeAt, journal.covered}}) {
        if (part.sizeBefore < 0) {
            // Made by the removal: it goes, and so does its name.
            if (auto failure = files.remove(part.name); failure && failure->error != ENOENT)
                return failure;
            continue;
        }
        platform::Opened file = files.open(part.name, Creation::none);
        if (!file)
            return file.failure;
        if (!file->truncate(part.sizeBefore) || (!part.covered.empty() && !file->writeAt(part.at, part.covered)) ||
            !common::finishWritten(*file))
            return file->failure();
    }
    return files.sync();
}

Recovery recoverRemoval(platform::Host &host)
{
    platform::Directory &files = host.files;
    if (!platform::exists(files, journalName))
        return {};

    // Termination waits: the recovery is a removal's end too.
    platform::CriticalSection critical(host.signals);
    Tail bytes;
    if (const auto failure = readTail(files, std::string(journalName), 0, bytes))
        common::endProgram(*failure);
    RemovalJournal journal;
    Recovery recovery;
    switch (RemovalJournal::decode(bytes.bytes, journal)) {
    case RemovalJournal::Reading::cutShort:
        if (const auto failure = files.remove(journalName))
            common::endProgram(*failure);
        if (const auto failure = files.sync())
            common::endProgram(*failure);
        recovery.kind = Recovery::Kind::cutShort;
        return recovery;
    case RemovalJournal::Reading::foreign:
        common::endProgram(1, std::string(programName) + ": " + std::string(journalName) +
                                  " is not a journal of this program; nothing done, and it is kept (see KSWEEP20(1), "
                                  "FILES)");
    case RemovalJournal::Reading::whole:
        break;
    }
    recovery.area = journal.area;
    recovery.areaName = journal.areaName;

    const RemovalState state = removalState(files, journal);
    if (state.unreadable)
        common::endProgram(*state.unreadable);
    const bool committed = state.areaRecord == RemovalState::Record::after && state.log == Written::wholly &&
                           state.notice == Written::wholly;
    const bool begun = state.areaRecord == RemovalState::Record::before && state.log != Written::otherwise &&
                       state.notice != Written::otherwise;
    if (!committed && !begun) {
        const char *changed = state.areaRecord == RemovalState::Record::otherwise ? "main.dat"
                              : state.log == Written::otherwise                   ? "log.txt"
                                                                                  : "its message base";
        common::endProgram(1, std::string(programName) + ": " + std::string(journalName) +
                                  ", left by a run stopped while freeing " + where(recovery) +
                                  ", does not match the door (" + changed +
                                  " has changed since); nothing done, and it is kept (see KSWEEP20(1), FILES)");
    }
    if (committed) {
        (void)files.remove(common::privateFileName(journal.area));
        recovery.kind = Recovery::Kind::finished;
    } else {
        if (const auto failure = undoRemoval(files, journal))
            common::endProgram(*failure);
        recovery.kind = Recovery::Kind::undone;
    }
    if (const auto failure = files.sync())
        common::endProgram(*failure);
    if (const auto failure = files.remove(journalName))
        common::endProgram(*failure);
    if (const auto failure = files.sync())
        common::endProgram(*failure);
    return recovery;
}

void warnAboutPendingRemoval(platform::Host &host, common::ProgramMessages &messages)
{
    if (platform::exists(host.files, journalName))
        messages.warn(std::string(programName) + ": " + std::string(journalName) +
                      ": a removal that an earlier run left unfinished is pending; the next night (or /C) finishes "
                      "or undoes it");
}

std::string recoveryText(const Recovery &recovery, bool done)
{
    const std::string left = "the removal of " + where(recovery) + " that a stopped run left unfinished";
    switch (recovery.kind) {
    case Recovery::Kind::undone:
        return done ? "undid " + left + "; the area is freed anew if it is still due"
                    : left + " is pending; the night would undo it, and free the area anew if it is still due";
    case Recovery::Kind::finished:
        return done ? "finished " + left + " (its private file)"
                    : left + " is pending; the night would finish it (its private file)";
    case Recovery::Kind::cutShort:
        return std::string(journalName) + " was cut short by a stopped run before its removal began; " +
               (done ? "removed" : "the night would remove it");
    case Recovery::Kind::none:
        break;
    }
    return "no removal was left unfinished";
}

} // namespace ksweep
