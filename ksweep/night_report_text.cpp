#include "ksweep/night_report_text.h"

#include <vector>

namespace ksweep {

namespace {

// MMDDYY as MM/DD/YY; anything else as it is stored, in quotes.
std::string shownDate(const std::string &date)
{
    bool digits = date.size() == 6;
    for (char c : date)
        digits = digits && c >= '0' && c <= '9';
    if (digits)
        return date.substr(0, 2) + "/" + date.substr(2, 2) + "/" + date.substr(4, 2);
    return "\"" + date + "\"";
}

std::string shownCount(const DayCount &count)
{
    const std::string days = count.days < 0    ? std::string("not countable")
                             : count.days == 1 ? std::string("1 day")
                                               : std::to_string(count.days) + " days";
    return shownDate(count.date) + ", " + days;
}

std::string examinationText(Examination examination)
{
    switch (examination) {
    case Examination::examined:
        return "yes";
    case Examination::offline:
        return "no: offline";
    case Examination::vacant:
        return "no: vacant";
    case Examination::abandoned:
        return "no: abandoned";
    case Examination::noOwner:
        return "no: owner \"none\"";
    case Examination::isProtected:
        return "no: protected";
    case Examination::rulesOff:
        return "no: both rules switched off";
    case Examination::notReached:
        break;
    }
    return "no: not reached";
}

std::string notMeasured(const AreaReport &area)
{
    return area.examination == Examination::examined ? "not measured (rule off)" : "not measured";
}

std::string activityText(const AreaReport &area)
{
    if (!area.inactivity)
        return notMeasured(area);
    const DayCount &activity = area.inactivity->activity;
    switch (area.inactivity->source) {
    case ActivitySource::placeholder:
        return shownCount(activity) + " (empty base)";
    case ActivitySource::createdNoBase:
        return shownCount(activity) + " (no message: counted from the creation date)";
    case ActivitySource::createdNoDate:
        return shownCount(activity) + " (undated: counted from the creation date)";
    case ActivitySource::lastMessage:
        break;
    }
    return shownCount(activity);
}

std::string lastCallText(const AreaReport &area)
{
    if (!area.inactivity)
        return notMeasured(area);
    const OwnerFindings &owner = area.inactivity->owner;
    switch (owner.check) {
    case OwnerCheck::noUserFile:
        return "not checked: user.dat missing or empty";
    case OwnerCheck::noSuchUser:
        return "no such user";
    case OwnerCheck::noCallKnown:
        return "no call recorded";
    case OwnerCheck::counted:
        break;
    }
    return shownCount(*owner.lastCall);
}

std::string createdText(const AreaReport &area)
{
    if (area.age)
        return shownCount(area.age->age);
    if (area.examination != Examination::examined)
        return shownDate(area.created) + ", not measured";
    if (area.verdict == Verdict::freedForInactivity)
        return shownDate(area.created) + ", not measured (freed before the age rule)";
    return shownDate(area.created) + ", not measured (rule off)";
}

std::string verdictText(const AreaReport &area)
{
    switch (area.verdict) {
    case Verdict::freedForInactivity:
        return "freed for inactivity";
    case Verdict::freedAtMaximumAge:
        return "freed at the maximum age";
    case Verdict::kept:
        break;
    }
    return area.uncountable() ? "dates not countable" : "kept";
}

void line(platform::Console &console, const std::string &text)
{
    console.write(text);
    console.lineEnd();
}

// A line that names a directory: the path is UTF-8, not the door's text.
void pathLine(platform::Console &console, const std::string &before, const std::string &path, const std::string &after)
{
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

} // namespace

void printNightReport(platform::Console &console, const NightOutcome &night)
{
    const bool would = night.dryRun;
    if (would)
        pathLine(console, "Dry run in ", night.location, ": no file was created, written or deleted.");
    else
        pathLine(console, "Report of the night in ", night.location, ":");
    line(console, "");
    if (night.recovery.kind != Recovery::Kind::none) {
        line(console, (would ? "Pending: " : "First: ") + recoveryText(night.recovery, !would) + ".");
        line(console, "");
    }
    if (!night.areas) {
        line(console,
             std::string("No area was examined: the night ") + (would ? "ends" : "ended") + " before its area pass.");
        line(console, "");
    }
    for (std::size_t index = 0; night.areas && index < night.areas->size(); ++index) {
        const AreaReport &area = (*night.areas)[index];
        const char letter = common::areaLetter(static_cast<int>(index) + 1);
        // A slot never used holds the mark of code 255 in both texts.
        const bool vacant = area.examination == Examination::vacant;
        line(console, std::string("Area ") + letter + ": " + (vacant ? "(vacant slot)" : area.name));
        line(console, "  owner:        " + (vacant ? std::string("-") : area.owner));
        line(console, "  examined:     " + examinationText(area.examination));
        line(console, "  last message: " + activityText(area));
        line(console, "  last call:    " + lastCallText(area));
        line(console, "  created:      " + createdText(area));
        line(console, "  verdict:      " + verdictText(area));
    }
    if (night.areas)
        line(console, "");
    const common::DirectoryChanges &files = night.files;
    const std::string head = would ? "Files the night would " : "Files the night ";
    line(console, head + (would ? "change: " : "changed: ") + joined(files.changed));
    line(console, head + (would ? "create: " : "created: ") + joined(files.created));
    line(console, head + (would ? "delete: " : "deleted: ") + joined(files.deleted));
    if (!files.notDeleted.empty())
        line(console, std::string(would ? "Would not be deleted" : "Not deleted") +
                          " (not a file): " + joined(files.notDeleted));
}

} // namespace ksweep
