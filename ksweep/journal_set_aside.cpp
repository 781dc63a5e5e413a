/*
 * Gets a journal that disagrees with the door's files out of the night's way, first printing what
 * it recorded. setJournalAside goes through fixed stages: hold the directory, read the journal,
 * compare it with the files, find a free name, rename. A stage that cannot go on ends the program
 * through common::endProgram, which does not return, so later stages rely on what earlier ones
 * tested. The helpers just read and print, and the rename comes last, so an earlier ending leaves
 * the journal under its own name.
 */
#include "ksweep/journal_set_aside.h"

#include <optional>
#include <string>

#include "common/area_names.h"
#include "common/directory_hold.h"
#include "common/program_end.h"
#include "common/records.h"
#include "ksweep/day_count.h"
#include "ksweep/program_name.h"
#include "ksweep/removal_journal.h"
#include "ksweep/removal_recovery.h"

namespace ksweep {

namespace {

void line(platform::Console &console, const std::string &text)
{
    console.write(text);
    console.lineEnd();
}

// Control bytes, 0x7F, the quote and the backslash become \x and two hex digits, so a line feed
// shows as \x0a and cannot break the line; bytes from 0x80 up pass unchanged. The cast to unsigned
// char matters: as a negative char such a byte would pass the test below 0x20 and index `hex` out
// of range.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string sizeText(std::int64_t size)
{
    return size < 0 ? "missing" : std::to_string(size) + " bytes";
}

std::string recordText(const std::string &bytes)
{
    const common::AreaRecord record = common::AreaRecord::decode(bytes);
    return "owner " + quoted(record.owner.view()) + ", name " + quoted(record.name.view()) + ", message counter " +
           std::to_string(record.msgCounter);
}

void showFields(platform::Console &console, const RemovalJournal &journal)
{
    line(console, std::string(journalName) + ": the removal of " + quoted(journal.areaName) + " (area " +
                      common::areaLetter(journal.area) + ")");
    line(console, "  log.txt before:   " + sizeText(journal.logSizeBefore) + "; its line " + quoted(journal.logLine));
    line(console, "  " + common::messageBaseName(journal.area) + " before:  " + sizeText(journal.baseSizeBefore) +
                      "; the notice at byte " + std::to_string(journal.noticeAt) + " over " +
                      std::to_string(journal.covered.size()) + " old bytes");
    line(console, "  main.dat before:  " + recordText(journal.areaBefore));
    line(console, "  main.dat after:   " + recordText(journal.areaAfter));
}

// The first free of ksMMDDYY.jnl, .j02 to .j99.
std::optional<std::string> asideName(platform::Host &host)
{
    // On 5 March 1996 the stem is ks030596.j, and the names tried are ks030596.jnl, ks030596.j02
    // and so on; there is no .j01.
    const std::string stem = "ks" + todayCompactDate(host.clock) + ".j";
    for (int n = 1; n <= 99; ++n) {
        std::string name = stem;
        if (n == 1)
            name += "nl";
        else if (n < 10)
            name.append("0").append(std::to_string(n));
        else
            name += std::to_string(n);
        if (!platform::exists(host.files, name))
            return name;
    }
    return std::nullopt;
}

} // namespace

void setJournalAside(platform::Host &host, common::ProgramMessages &messages)
{
    // Taken before the first look at the journal and kept to the end of the function, so the
    // comparison still holds when the rename is made.
    const common::DirectoryHold hold(host, messages);
    const std::string prefix = std::string(programName) + ": ";
    if (!platform::exists(host.files, journalName)) {
        line(host.console, prefix + "there is no " + std::string(journalName) + " to set aside");
        common::endProgram(0);
    }
    const JournalReading reading = readJournal(host.files);
    if (reading.unreadable)
        common::endProgram(*reading.unreadable);
    // A text that is no journal has no fields to compare, so it skips the state test and goes
    // straight to the rename.
    if (!reading.journal) {
        line(host.console, std::string(journalName) + ": not a journal of this program (" + reading.problem + ")");
    } else {
        showFields(host.console, *reading.journal);
        const RemovalState state = removalState(host.files, *reading.journal);
        if (state.unreadable)
            common::endProgram(*state.unreadable);
        // Just `keep` goes on to the rename; a journal the night can still undo or finish has to
        // stay where the night looks for it.
        if (state.outcome != RemovalOutcome::keep)
            common::endProgram(1, prefix + std::string(journalName) + " matches the door: the next night (or /C) " +
                                      (state.outcome == RemovalOutcome::undo ? "undoes" : "finishes") +
                                      " its removal; nothing set aside");
        line(host.console, "  differs:          " + state.mismatch);
    }
    const std::optional<std::string> aside = asideName(host);
    if (!aside)
        common::endProgram(1, prefix + "ninety-nine journals are set aside today already; nothing set aside");
    if (const auto failure = host.files.replace(journalName, *aside))
        common::endProgram(*failure);
    line(host.console, prefix + std::string(journalName) + " set aside as " + *aside +
                           ", nothing else changed; the next night goes on without it");
    // The function is declared [[noreturn]], so success has to leave through endProgram too.
    common::endProgram(0);
}

} // namespace ksweep
