/*
 * Turns the finished outcome of a night into plain console lines: what became of an unfinished
 * removal, a table of the areas, the files touched and a closing sum. The table is built in
 * passes, because a column's width depends on its longest cell: the days' width and the need for
 * marks come first, then the rows as text, then the column widths, and only then the lines. The
 * outcome is only read here, and its dry-run flag turns the wording from what was done to what
 * would be done.
 */
#include "ksweep/night_report_text.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/area_names.h"

namespace ksweep {

namespace {

// MMDDYY as MM/DD/YY; anything else as it is stored, in quotes.
std::string shownDate(const std::string &date)
{
    // The length is settled first, so the three substr calls below stay inside the text. Digits
    // are the whole test, not the calendar: "093024" gives 09/30/24 and "991399" gives 99/13/99,
    // while "9/3/24", also six long, is quoted. An empty date shows as a bare pair of quotes.
    bool digits = date.size() == 6;
    for (char c : date)
        digits = digits && c >= '0' && c <= '9';
    if (digits)
        return date.substr(0, 2) + "/" + date.substr(2, 2) + "/" + date.substr(4, 2);
    return "\"" + date + "\"";
}

// The area columns of the report: a row per area in use, each cell padded
// to its column's widest.
struct Row {
    // Cells are finished text, so the headings can be a row like the others and count towards the
    // widths. The verdict comes last and is never padded.
    std::string letter, name, owner, message, call, created, verdict;
};

// A count's days, or "?" where the dates cannot be counted.
std::string daysText(std::int32_t days)
{
    return days < 0 ? std::string("?") : std::to_string(days);
}

// Text wider than the column comes back uncut. The test also keeps the unsigned subtraction from
// wrapping round to a huge count of blanks.
std::string rightAligned(const std::string &text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padded(const std::string &text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// What the inactivity rule counted from, when not the last message's date.
char sourceMark(const AreaReport &area)
{
    // A blank means no mark; printAreas relies on that to tell whether the table needs marks at
    // all.
    if (!area.inactivity)
        return ' ';
    switch (area.inactivity->source) {
    case ActivitySource::placeholder:
        return 'e';
    case ActivitySource::createdNoBase:
        return 'c';
    case ActivitySource::createdNoDate:
        return 'u';
    case ActivitySource::lastMessage:
        break;
    }
    return ' ';
}

std::string verdictText(const AreaReport &area)
{
    // Why an area was passed over goes before its verdict: only an examined area leaves this
    // switch and reaches the next one.
    switch (area.examination) {
    case Examination::examined:
        break;
    case Examination::offline:
        return "offline";
    case Examination::vacant:
        return "vacant";
    case Examination::abandoned:
        return "abandoned";
    case Examination::noOwner:
        return "owner none";
    case Examination::isProtected:
        return "protected";
    case Examination::rulesOff:
        return "rules off";
    case Examination::notReached:
        return "not reached";
    }
    switch (area.verdict) {
    case Verdict::freedForInactivity:
        return "freed: idle";
    case Verdict::freedAtMaximumAge:
        return "freed: age";
    case Verdict::kept:
        break;
    }
    // A kept area whose dates gave no number is told apart here, so that it does not read as one
    // found active.
    return area.uncountable() ? "not countable" : "kept";
}

// The widest count of days in the table, so that the days line up.
std::size_t daysWidth(const NightReport &areas)
{
    // One digit is the least width, which is also room for the "?" of an uncountable date.
    std::size_t width = 1;
    const auto widen = [&](const std::optional<DayCount> &count) {
        if (count)
            width = std::max(width, daysText(count->days).size());
    };
    // One width serves the message, call and creation columns alike. With counts of 7, 45 and 1200
    // it is 4, and the 7 is printed after three blanks.
    for (const AreaReport &area : areas) {
        if (area.inactivity) {
            widen(area.inactivity->activity);
            widen(area.inactivity->owner.lastCall);
        }
        if (area.age)
            widen(area.age->age);
    }
    return width;
}

Row rowOf(char letter, const AreaReport &area, std::size_t days, bool marks)
{
    // With a width of 3, the date "093024" and 45 days become "09/30/24  45": one blank between
    // them and one from the alignment.
    const auto counted = [&](const std::string &date, const std::string &count) {
        return shownDate(date) + " " + rightAligned(count, days);
    };
    // The dashes stay where the inactivity rule counted nothing, as for an area that was not
    // examined.
    Row row{std::string(1, letter), area.name, area.owner, "-", "-", "", verdictText(area)};
    if (area.inactivity) {
        const DayCount &activity = area.inactivity->activity;
        // Once one area has a mark, the others get a blank in its place, so that the column keeps
        // its form.
        row.message = counted(activity.date, daysText(activity.days)) + (marks ? std::string(1, sourceMark(area)) : "");
        const OwnerFindings &owner = area.inactivity->owner;
        switch (owner.check) {
        case OwnerCheck::noUserFile:
            row.call = "no user.dat";
            break;
        case OwnerCheck::noSuchUser:
            row.call = "no user";
            break;
        case OwnerCheck::noCallKnown:
            row.call = "no call";
            break;
        case OwnerCheck::counted:
            // This outcome must come with a last call, which is read here without a test; the
            // other outcomes need none.
            row.call = counted(owner.lastCall->date, daysText(owner.lastCall->days));
            break;
        }
    }
    // Without an age the creation date stands alone, with no days after it.
    row.created = area.age ? counted(area.created, daysText(area.age->age.days)) : shownDate(area.created);
    return row;
}

void line(platform::Console &console, const std::string &text)
{
    console.write(text);
    console.lineEnd();
}

// One line per area in use, under a line of headings; the vacant slots
// together on one line.
void printAreas(platform::Console &console, const NightReport &areas)
{
    // Both the days' width and the marks must be known from the whole table before the first row
    // is built.
    const std::size_t days = daysWidth(areas);
    bool marks = false;
    for (const AreaReport &area : areas)
        marks = marks || sourceMark(area) != ' ';
    std::vector<Row> rows{{"", "Name", "Owner", "Last message", "Last call", "Created", "Verdict"}};
    std::string vacant;
    for (std::size_t index = 0; index < areas.size(); ++index) {
        const AreaReport &area = areas[index];
        // Slots count from 0 but area numbers from 1, so index 0 is area 1.
        const char letter = common::areaLetter(static_cast<int>(index) + 1);
        if (area.examination == Examination::vacant)
            vacant += std::string(vacant.empty() ? "" : " ") + letter;
        else
            rows.push_back(rowOf(letter, area, days, marks));
    }
    // The headings are among the rows measured, so a column is never narrower than its title.
    std::size_t name = 0, owner = 0, message = 0, call = 0, created = 0;
    for (const Row &row : rows) {
        name = std::max(name, row.name.size());
        owner = std::max(owner, row.owner.size());
        message = std::max(message, row.message.size());
        call = std::max(call, row.call.size());
        created = std::max(created, row.created.size());
    }
    // No headings when every slot is vacant.
    for (std::size_t k = 0; rows.size() > 1 && k < rows.size(); ++k) {
        const Row &row = rows[k];
        const std::string text = padded(row.letter, 1) + "  " + padded(row.name, name) + "  " +
                                 padded(row.owner, owner) + "  " + padded(row.message, message) + "  " +
                                 padded(row.call, call) + "  " + padded(row.created, created) + "  " + row.verdict;
        line(console, text.substr(0, text.find_last_not_of(' ') + 1));
    }
    if (!vacant.empty())
        line(console, "Vacant: " + vacant);
    // What a mark after a last message's days means, for the marks shown.
    const std::pair<char, const char *> meanings[] = {
        {'e', "e: counted from an empty base's date"},
        {'c', "c: no message: counted from the creation date"},
        {'u', "u: last message undated: counted from the creation date"},
    };
    // The explanations keep this fixed order, and one is printed once however many areas carry its
    // mark.
    for (const auto &meaning : meanings) {
        const char mark = meaning.first;
        if (std::any_of(areas.begin(), areas.end(), [&](const AreaReport &area) { return sourceMark(area) == mark; }))
            line(console, meaning.second);
    }
}

// A line that names a directory: the path is UTF-8, not the door's text.
void pathLine(platform::Console &console, const std::string &before, const std::string &path, const std::string &after)
{
    // The three parts make one console line; only the last part ends it.
    console.write(before);
    console.writeUtf8(path);
    line(console, after);
}

std::string joined(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}

// "3 areas freed, 5 kept, 8 vacant": kept are the areas in use that stay,
// examined or not; "5 kept (2 not countable)" when a count of some gave no
// number.
std::string summary(const NightReport &areas, bool would)
{
    const NightTotals totals = totalsOf(areas);
    const int freed = totals.freed();
    // Kept is what remains: of 16 slots with 3 freed and 8 vacant, 5 are kept. Offline, protected
    // and unreached areas therefore fall under it without being counted themselves.
    const int kept = static_cast<int>(areas.size()) - freed - totals.vacant;
    return std::to_string(freed) + (freed == 1 ? " area " : " areas ") + (would ? "would be freed" : "freed") + ", " +
           std::to_string(kept) + " kept" +
           (totals.datesNotCountable > 0 ? " (" + std::to_string(totals.datesNotCountable) + " not countable)" : "") +
           ", " + std::to_string(totals.vacant) + " vacant";
}

} // namespace

void printNightReport(platform::Console &console, const NightOutcome &night)
{
    const bool would = night.dryRun;
    if (would)
        pathLine(console, "Dry run in ", night.location, ": no file was created, written or deleted.");
    else
        pathLine(console, "Report of the night in ", night.location, ":");
    line(console, "");
    // recoveryText takes whether the work is done, the opposite of a dry run, and leaves its
    // sentence without a full stop, which is added here.
    if (night.recovery.outcome != RemovalOutcome::none) {
        line(console, (would ? "Pending: " : "First: ") + recoveryText(night.recovery, !would) + ".");
        line(console, "");
    }
    // A night that ended before its area pass has no table and no closing sum, but its file lists
    // are still printed.
    if (night.areas) {
        printAreas(console, *night.areas);
    } else {
        line(console,
             std::string("No area was examined: the night ") + (would ? "ends" : "ended") + " before its area pass.");
    }
    line(console, "");
    const common::DirectoryChanges &files = night.files;
    const std::string head = would ? "Files the night would " : "Files the night ";
    line(console, head + (would ? "change: " : "changed: ") + joined(files.changed));
    line(console, head + (would ? "create: " : "created: ") + joined(files.created));
    line(console, head + (would ? "delete: " : "deleted: ") + joined(files.deleted));
    // Unlike the three lists above, which say "none" when empty, this line appears only when there
    // is something to name.
    if (!files.notDeleted.empty())
        line(console, std::string(would ? "Would not be deleted" : "Not deleted") +
                          " (not a file): " + joined(files.notDeleted));
    if (night.areas)
        line(console, summary(*night.areas, would));
}

} // namespace ksweep
