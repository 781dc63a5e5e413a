/*
 * Puts the findings of a dry run into words on the console. Small helpers each turn one part of an
 * area's facts into text, and printDryRunReport strings them together: the location, a block per
 * area if the area pass ran, then the files that would change. A measurement that was not taken is
 * explained from the other facts, mainly from whether the area was examined at all. The facts are
 * only read here.
 */
#include "ksweep/dry_run_report.h"

#include <vector>

namespace ksweep {

namespace {

// MMDDYY as MM/DD/YY; anything else as it is stored, in quotes.
std::string shownDate(const std::string &date)
{
    // Only the form is tested, not the calendar: 022896 is shown as 02/28/96, and 999999 would be
    // shown as 99/99/99. An empty date fails on its size and appears as a pair of quotes.
    bool digits = date.size() == 6;
    for (char c : date)
        digits = digits && c >= '0' && c <= '9';
    if (digits)
        return date.substr(0, 2) + "/" + date.substr(2, 2) + "/" + date.substr(4, 2);
    return "\"" + date + "\"";
}

std::string shownCount(const AreaFacts::Count &count)
{
    // A negative count marks dates that could not be counted, so it must be caught before it is
    // printed as a number. Zero takes the plural, "0 days".
    const std::string days = count.days < 0    ? std::string("not countable")
                             : count.days == 1 ? std::string("1 day")
                                               : std::to_string(count.days) + " days";
    return shownDate(count.date) + ", " + days;
}

std::string examinationText(AreaFacts::Examination examination)
{
    using Examination = AreaFacts::Examination;
    // There is no default label, so a compiler that checks switches can point out an enumerator
    // added later and left out here. The return at the end serves notReached.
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

std::string activityText(const AreaFacts &facts)
{
    using Source = AreaFacts::ActivitySource;
    // Tested before the source, since without a measurement there is no count to show. An area
    // that was examined and still has none can only have had the rule switched off.
    if (!facts.activity.taken)
        return facts.examination == AreaFacts::Examination::examined ? "not measured (rule off)" : "not measured";
    switch (facts.activitySource) {
    case Source::placeholder:
        return shownCount(facts.activity) + " (empty base)";
    case Source::createdNoBase:
        return shownCount(facts.activity) + " (no message: counted from the creation date)";
    case Source::createdNoDate:
        return shownCount(facts.activity) + " (undated: counted from the creation date)";
    case Source::lastMessage:
        break;
    }
    return shownCount(facts.activity);
}

std::string lastCallText(const AreaFacts &facts)
{
    using Check = AreaFacts::OwnerCheck;
    // Unlike the activity, this check can end with an answer but no count, such as a user that
    // does not exist, so the outcome of the check decides rather than a taken flag. Only notMade
    // goes on to the explanation below.
    switch (facts.ownerCheck) {
    case Check::noUserFile:
        return "not checked: user.dat missing or empty";
    case Check::noSuchUser:
        return "no such user";
    case Check::noCallKnown:
        return "no call recorded";
    case Check::counted:
        return shownCount(facts.lastCall);
    case Check::notMade:
        break;
    }
    return facts.examination == AreaFacts::Examination::examined ? "not measured (rule off)" : "not measured";
}

std::string createdText(const AreaFacts &facts)
{
    // The order of these tests picks the reason shown. A count wins; then an area that was not
    // examined; then one already freed for inactivity, which never came to the age rule. Only what
    // is left may be put down to the rule being off, so that text has to stay last.
    if (facts.age.taken)
        return shownCount(facts.age);
    if (facts.examination != AreaFacts::Examination::examined)
        return shownDate(facts.created) + ", not measured";
    if (facts.verdict == AreaFacts::Verdict::freedForInactivity)
        return shownDate(facts.created) + ", not measured (freed before the age rule)";
    return shownDate(facts.created) + ", not measured (rule off)";
}

std::string verdictText(const AreaFacts &facts)
{
    switch (facts.verdict) {
    case AreaFacts::Verdict::freedForInactivity:
        return "freed for inactivity";
    case AreaFacts::Verdict::freedAtMaximumAge:
        return "freed at the maximum age";
    case AreaFacts::Verdict::kept:
        break;
    }
    // An area whose dates could not be counted also carries the verdict kept. It is named apart,
    // so that it is not taken for one that passed the rules.
    return facts.uncountable() ? "dates not countable" : "kept";
}

void line(platform::Console &console, const std::string &text)
{
    console.write(text);
    console.lineEnd();
}

// `what` is the verb of the sentence: "delete" with the names a and b gives "Files the night would
// delete: a, b", and with no names the line ends in "none".
void fileLine(platform::Console &console, const char *what, const std::vector<std::string> &names)
{
    std::string text = std::string("Files the night would ") + what + ":";
    if (names.empty())
        text += " none";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? " " : ", ") + names[i];
    line(console, text);
}

} // namespace

void printDryRunReport(platform::Console &console, const std::string &location, const AreaFactsTable &facts,
                       bool areaPassRun, const common::PreviewDirectory::Changes &changes)
{
    line(console, "Dry run in " + location + ": no file was created, written or deleted.");
    line(console, "");
    if (!areaPassRun) {
        line(console, "No area was examined: the night ends before its area pass.");
        line(console, "");
    }
    // With no area pass the condition fails at once and no block is printed, whatever the table
    // holds.
    for (std::size_t index = 0; areaPassRun && index < facts.size(); ++index) {
        const AreaFacts &area = facts[index];
        // The table counts from 0, so index 0 is area a and index 2 is area c.
        const char letter = static_cast<char>('a' + index);
        // A slot never used holds the mark of code 255 in both texts.
        const bool vacant = area.examination == AreaFacts::Examination::vacant;
        line(console, std::string("Area ") + letter + ": " + (vacant ? "(vacant slot)" : area.name));
        line(console, "  owner:        " + (vacant ? std::string("-") : area.owner));
        line(console, "  examined:     " + examinationText(area.examination));
        line(console, "  last message: " + activityText(area));
        line(console, "  last call:    " + lastCallText(area));
        line(console, "  created:      " + createdText(area));
        line(console, "  verdict:      " + verdictText(area));
    }
    // Closes the area blocks with a blank line; without an area pass the message above has already
    // printed one.
    if (areaPassRun)
        line(console, "");
    // Printed whether or not the areas were examined, with each of the three lists on its own
    // line.
    fileLine(console, "change", changes.changed);
    fileLine(console, "create", changes.created);
    fileLine(console, "delete", changes.deleted);
}

} // namespace ksweep
