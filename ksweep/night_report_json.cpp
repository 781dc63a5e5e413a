/*
 * Builds the JSON document of one night and writes it to the console line by line.
 * printNightReportJson has documentOf gather the night's outcome, the run's end and the version
 * into one ordered object, and documentOf hands the recovery, the areas and the totals to helpers.
 * Those turn enum values into fixed words, door texts into UTF-8 and missing values into null, so
 * that the top level and each area have the same members whatever the night did. No state is kept
 * between calls.
 */
#include "ksweep/night_report_json.h"

#include <string>

#include <nlohmann/json.hpp>

#include "common/area_names.h"
#include "ksweep/night_report_dates.h"
#include "ksweep/program_name.h"
#include "platform/cp437.h"

namespace ksweep {

namespace {

using Json = nlohmann::ordered_json;

// The form of the document: raise it only when a member changes meaning
// or goes; members may be added within a format.
constexpr int documentFormat = 1;

// Null for an examined area, which orNull then writes as a JSON null.
const char *examinationName(Examination examination)
{
    switch (examination) {
    case Examination::examined:
        return nullptr;
    case Examination::offline:
        return "offline";
    case Examination::vacant:
        return "vacant";
    case Examination::abandoned:
        return "abandoned";
    case Examination::noOwner:
        return "noOwner";
    case Examination::isProtected:
        return "protected";
    case Examination::rulesOff:
        return "rulesOff";
    case Examination::notReached:
        break;
    }
    return "notReached";
}

const char *sourceName(ActivitySource source)
{
    switch (source) {
    case ActivitySource::placeholder:
        return "emptyBase";
    case ActivitySource::createdNoBase:
        return "creationNoMessage";
    case ActivitySource::createdNoDate:
        return "creationUndated";
    case ActivitySource::lastMessage:
        break;
    }
    return "lastMessage";
}

const char *checkName(OwnerCheck check)
{
    switch (check) {
    case OwnerCheck::noUserFile:
        return "noUserFile";
    case OwnerCheck::noSuchUser:
        return "noSuchUser";
    case OwnerCheck::noCallKnown:
        return "noCallRecorded";
    case OwnerCheck::counted:
        break;
    }
    return "counted";
}

const char *verdictName(const AreaReport &area)
{
    switch (area.verdict) {
    case Verdict::freedForInactivity:
        return "freedForInactivity";
    case Verdict::freedAtMaximumAge:
        return "freedAtMaximumAge";
    case Verdict::kept:
        break;
    }
    // Uncountable dates show only on a kept area; a freed one keeps its freeing verdict. The
    // totals count datesNotCountable by the same test.
    return area.uncountable() ? "datesNotCountable" : "kept";
}

const char *recoveryName(RemovalOutcome outcome)
{
    switch (outcome) {
    case RemovalOutcome::undo:
        return "undo";
    case RemovalOutcome::finish:
        return "finish";
    case RemovalOutcome::none:
    case RemovalOutcome::keep: // a recovery that keeps the journal ends the run
        break;
    }
    return nullptr;
}

// Door texts are code page 437; the document carries their characters.
Json doorText(std::string_view cp437)
{
    std::string utf8;
    platform::appendCp437AsUtf8(utf8, cp437);
    return utf8;
}

// Null when the text is no calendar day; the door's own text still stands beside it where the
// caller writes one.
Json isoDateOf(std::string_view compactDate, const platform::YearWindow &years)
{
    if (const auto iso = isoDate(compactDate, years))
        return *iso;
    return nullptr;
}

// Json would build a string from the pointer, which is undefined for a null one, so null is tested
// first.
Json orNull(const char *text)
{
    return text ? Json(text) : Json(nullptr);
}

// A string of one character, because Json stores a bare char as a number.
Json letterOf(int area)
{
    return std::string(1, common::areaLetter(area));
}

// "days" is null for a count that gives no number of days.
void putDayCount(Json &object, const DayCount &count, const platform::YearWindow &years)
{
    object["date"] = doorText(count.date);
    object["dateIso"] = isoDateOf(count.date, years);
    // Only a negative count means no number; 0 days is a valid count and stays 0.
    object["days"] = count.days < 0 ? Json(nullptr) : Json(count.days);
}

Json areaOf(int number, const AreaReport &report, const platform::YearWindow &years)
{
    Json area = Json::object();
    area["area"] = letterOf(number);
    area["name"] = doorText(report.name);
    area["owner"] = doorText(report.owner);
    area["examined"] = report.examination == Examination::examined;
    area["notExamined"] = orNull(examinationName(report.examination));
    area["created"] = doorText(report.created);
    area["createdIso"] = isoDateOf(report.created, years);
    // Put in as null first, both members keep this place whichever rules ran, since ordered_json
    // writes in order of insertion. The block below then fills members that exist.
    area["lastMessage"] = nullptr;
    area["lastCall"] = nullptr;
    if (report.inactivity) {
        Json &message = area["lastMessage"] = Json::object();
        putDayCount(message, report.inactivity->activity, years);
        message["source"] = sourceName(report.inactivity->source);

        const OwnerFindings &owner = report.inactivity->owner;
        Json &call = area["lastCall"] = Json::object();
        call["check"] = checkName(owner.check);
        if (owner.lastCall) {
            putDayCount(call, *owner.lastCall, years);
        } else {
            // Without a last call the three members of putDayCount are still there, as null, and
            // "check" tells why.
            call["date"] = nullptr;
            call["dateIso"] = nullptr;
            call["days"] = nullptr;
        }
    }
    // Stays null when the age rule did not run: the area was not examined, maxDays is 0 or less,
    // or the inactivity rule had already freed it.
    area["creation"] = nullptr;
    if (report.age)
        putDayCount(area["creation"] = Json::object(), report.age->age, years);
    area["verdict"] = verdictName(report);
    return area;
}

Json recoveryOf(const Recovery &recovery)
{
    const char *action = recoveryName(recovery.outcome);
    if (!action)
        return nullptr;
    Json object = Json::object();
    object["action"] = action;
    // A number outside 1 to areaCount gives null and never reaches areaLetter.
    object["area"] = recovery.area >= 1 && recovery.area <= common::areaCount ? letterOf(recovery.area) : Json(nullptr);
    object["name"] = doorText(recovery.areaName);
    return object;
}

Json totalsOf(const NightTotals &totals)
{
    Json object = Json::object();
    object["examined"] = totals.examined;
    object["freedForInactivity"] = totals.freedForInactivity;
    object["freedAtMaximumAge"] = totals.freedAtMaximumAge;
    object["kept"] = totals.kept;
    object["datesNotCountable"] = totals.datesNotCountable;
    object["notExamined"] = totals.notExamined;
    object["vacant"] = totals.vacant;
    return object;
}

Json documentOf(const NightOutcome &night, const RunEnd &end, std::string_view version)
{
    Json document = Json::object();
    document["program"] = programName;
    document["version"] = version;
    document["format"] = documentFormat;
    document["dryRun"] = night.dryRun;
    document["ok"] = end.ok();
    document["status"] = end.status;
    document["reason"] = end.reason.empty() ? Json(nullptr) : Json(end.reason);
    document["warnings"] = end.warnings;
    document["startedAt"] = isoUtcTime(end.startedAt);
    document["endedAt"] = isoUtcTime(end.endedAt);
    document["directory"] = night.location;
    // An unreported night has no date of its own to give, so null is written in place of an empty
    // string.
    document["date"] = night.reported ? Json(night.today) : Json(nullptr);
    document["dateIso"] = night.reported ? isoDateOf(night.today, night.years) : Json(nullptr);
    document["years"] = night.years.text();
    document["recovery"] = night.reported ? recoveryOf(night.recovery) : Json(nullptr);
    document["areas"] = nullptr;
    document["totals"] = nullptr;
    // A night stopped before its area pass leaves both members null, which tells it from a pass
    // that counted zeros.
    if (night.reported && night.areas) {
        Json &areas = document["areas"] = Json::array();
        for (std::size_t index = 0; index < night.areas->size(); ++index)
            areas.push_back(areaOf(static_cast<int>(index) + 1, (*night.areas)[index], night.years));
        // Qualified to reach the totalsOf that counts the areas; the one in this file only writes
        // the counts as JSON.
        document["totals"] = totalsOf(ksweep::totalsOf(*night.areas));
    }
    // Filled for an unreported night too, since one that failed may have written to files by then.
    Json &files = document["files"] = Json::object();
    files["changed"] = night.files.changed;
    files["created"] = night.files.created;
    files["deleted"] = night.files.deleted;
    files["notDeleted"] = night.files.notDeleted;
    return document;
}

} // namespace

void printNightReportJson(platform::Console &console, const NightOutcome &night, const RunEnd &end,
                          std::string_view version)
{
    // ASCII alone, every other character escaped, so that the console
    // passes the document as it is; a name that is no UTF-8 gets U+FFFD.
    const std::string document = documentOf(night, end, version).dump(2, ' ', true, Json::error_handler_t::replace);
    // Line breaks inside strings are escaped by dump, so each one found here is layout. The last
    // line has none: stop becomes the size and start passes it, which ends the loop. A text of
    // "{", a break and "}" has size 3 and gives two lines, with start going 0, 2, 4.
    for (std::size_t start = 0; start <= document.size();) {
        const std::size_t found = document.find('\n', start);
        const std::size_t stop = found == std::string::npos ? document.size() : found;
        console.write(std::string_view(document).substr(start, stop - start));
        console.lineEnd();
        start = stop + 1;
    }
}

} // namespace ksweep
