#include "ksweep/night_report_json.h"

#include <string>
#include <vector>

#include "common/area_names.h"
#include "ksweep/json_writer.h"
#include "ksweep/program_name.h"

namespace ksweep {

namespace {

// The form of the document: raise it only when a member changes meaning
// or goes; members may be added within a format.
constexpr int documentFormat = 1;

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
    return area.uncountable() ? "datesNotCountable" : "kept";
}

const char *recoveryName(Recovery::Kind kind)
{
    switch (kind) {
    case Recovery::Kind::undone:
        return "undo";
    case Recovery::Kind::finished:
        return "finish";
    case Recovery::Kind::none:
        break;
    }
    return nullptr;
}

// "days" is null for a count that gives no number of days.
void days(JsonWriter &json, std::int16_t count)
{
    json.key("days");
    if (count < 0)
        json.null();
    else
        json.number(count);
}

void dayCount(JsonWriter &json, const DayCount &count)
{
    json.key("date");
    json.doorText(count.date);
    days(json, count.days);
}

void area(JsonWriter &json, int number, const AreaReport &report)
{
    json.beginObject();
    json.key("area");
    json.text(std::string(1, common::areaLetter(number)));
    json.key("name");
    json.doorText(report.name);
    json.key("owner");
    json.doorText(report.owner);
    json.key("examined");
    json.boolean(report.examination == Examination::examined);
    json.key("notExamined");
    if (const char *why = examinationName(report.examination))
        json.text(why);
    else
        json.null();
    json.key("created");
    json.doorText(report.created);

    json.key("lastMessage");
    if (report.inactivity) {
        json.beginObject();
        dayCount(json, report.inactivity->activity);
        json.key("source");
        json.text(sourceName(report.inactivity->source));
        json.endObject();
    } else {
        json.null();
    }
    json.key("lastCall");
    if (report.inactivity) {
        const OwnerFindings &owner = report.inactivity->owner;
        json.beginObject();
        json.key("check");
        json.text(checkName(owner.check));
        if (owner.lastCall) {
            dayCount(json, *owner.lastCall);
        } else {
            json.key("date");
            json.null();
            json.key("days");
            json.null();
        }
        json.endObject();
    } else {
        json.null();
    }
    json.key("creation");
    if (report.age) {
        json.beginObject();
        dayCount(json, report.age->age);
        json.endObject();
    } else {
        json.null();
    }
    json.key("verdict");
    json.text(verdictName(report));
    json.endObject();
}

void names(JsonWriter &json, const char *key, const std::vector<std::string> &list)
{
    json.key(key);
    json.beginArray();
    for (const std::string &name : list)
        json.text(name);
    json.endArray();
}

} // namespace

void printNightReportJson(platform::Console &console, const NightOutcome &night, std::string_view version)
{
    JsonWriter json;
    json.beginObject();
    json.key("program");
    json.text(programName);
    json.key("version");
    json.text(version);
    json.key("format");
    json.number(documentFormat);
    json.key("dryRun");
    json.boolean(night.dryRun);
    json.key("directory");
    json.text(night.location);
    json.key("date");
    json.text(night.today);

    json.key("recovery");
    if (const char *action = recoveryName(night.recovery.kind)) {
        json.beginObject();
        json.key("action");
        json.text(action);
        json.key("area");
        if (night.recovery.area >= 1 && night.recovery.area <= common::areaCount)
            json.text(std::string(1, common::areaLetter(night.recovery.area)));
        else
            json.null();
        json.key("name");
        json.doorText(night.recovery.areaName);
        json.endObject();
    } else {
        json.null();
    }

    json.key("areas");
    if (night.areas) {
        json.beginArray();
        for (std::size_t index = 0; index < night.areas->size(); ++index)
            area(json, static_cast<int>(index) + 1, (*night.areas)[index]);
        json.endArray();
    } else {
        json.null();
    }

    json.key("files");
    json.beginObject();
    names(json, "changed", night.files.changed);
    names(json, "created", night.files.created);
    names(json, "deleted", night.files.deleted);
    names(json, "notDeleted", night.files.notDeleted);
    json.endObject();
    json.endObject();

    const std::string &document = json.document();
    for (std::size_t start = 0; start < document.size();) {
        const std::size_t end = document.find('\n', start);
        console.write(std::string_view(document).substr(start, end - start));
        console.lineEnd();
        start = end + 1;
    }
}

} // namespace ksweep
