/*
 * Turns an area's dates into day counts and compares them with the limits the caller passes in.
 * activityDate chooses which stored date stands for the last activity, countDays measures it up to
 * today_, and the result goes back as findings with a fires flag. A date that cannot be counted is
 * logged and leaves a negative count, which cannot exceed a limit of zero or more. File failures
 * end the program instead of returning, so a caller only ever receives finished findings.
 */
#include "ksweep/area_rules.h"

#include <string>
#include <utility>

#include "common/area_names.h"
#include "common/log_file.h"
#include "common/message_ends.h"
#include "common/program_end.h"
#include "ksweep/day_count.h"

namespace ksweep {

namespace {

// Characters [from, from + length) of `text`, shorter or empty past its end.
std::string_view charactersAt(std::string_view text, std::size_t from, std::size_t length)
{
    // The test matters because substr throws when the start lies past the end, as it could with a
    // cut-off stamp: "12/3" gives "12", "3" and then an empty year.
    return from < text.size() ? text.substr(from, length) : std::string_view();
}

} // namespace

std::pair<std::string, ActivitySource> activityDate(const common::MessageEnds &ends, const AreaRow &row)
{
    // No last message to read, so the creation date stands in for it.
    if (ends.lastMessageIndex < 0)
        return {row.created.str(), ActivitySource::createdNoBase};
    const std::string_view stamp = ends.lastRecord.stamp.view();
    // The empty-base placeholder carries a CompactDate in its stamp.
    if (ends.lastMessageIndex == 0 && ends.lastRecord.number == -1)
        return {std::string(charactersAt(stamp, 0, 6)), ActivitySource::placeholder};
    if (stamp.substr(0, 4) == "none")
        return {row.created.str(), ActivitySource::createdNoDate};
    // MM/DD/YY  HH:MM gives MMDDYY.
    return {std::string(charactersAt(stamp, 0, 2)) + std::string(charactersAt(stamp, 3, 2)) +
                std::string(charactersAt(stamp, 6, 2)),
            ActivitySource::lastMessage};
}

// Keeps references to host and ownerCalls, so both must outlive this object.
AreaRules::AreaRules(platform::Host &host, std::string today, std::int64_t lastUserIndex, OwnerCalls &ownerCalls)
    : host_(host), today_(std::move(today)), lastUserIndex_(lastUserIndex), ownerCalls_(ownerCalls)
{
}

InactivityFindings AreaRules::inactivityRule(int area, const AreaRow &row, std::int16_t inactiveDays)
{
    platform::FileFailure failure;
    const auto ends = common::readMessageEnds(host_.files, area, failure);
    if (!ends)
        common::endProgram(failure);
    InactivityFindings findings;
    auto [date, source] = activityDate(*ends, row);
    findings.source = source;
    findings.activity = {date, countDays(date, today_, host_.clock.yearWindow())};
    if (findings.activity.days < 0)
        logInvalidDates(area);
    // Made in every case, so that a bad last-call date is always reported.
    findings.owner = ownerCallDays(area, row);
    // Strictly more, and either count is enough: with a limit of 30, day 30 is kept and day 31
    // fires, even if the other count is 0.
    findings.fires = findings.activity.days > inactiveDays || findings.owner.days() > inactiveDays;
    return findings;
}

OwnerFindings AreaRules::ownerCallDays(int area, const AreaRow &row)
{
    OwnerFindings findings;
    // The default findings count as 0 days, so an absent user list adds nothing to the owner's
    // side of the rule.
    if (lastUserIndex_ < 0)
        return findings;

    // user.dat held records at start-up; losing it now is a failure.
    platform::Opened users = host_.files.open("user.dat", platform::Directory::Creation::none);
    if (!users)
        common::endProgram(users.failure);
    // The last match wins, even with an empty last call.
    const auto call = ownerCalls_.lookUp(*users, lastUserIndex_, row.owner);
    if (!call)
        common::endProgram(users->failure());
    users->close();
    // Being found is not enough for a count: a matching record with an empty last call stays at
    // noCallKnown and 0 days.
    findings.check = call->found ? OwnerCheck::noCallKnown : OwnerCheck::noSuchUser;
    if (!call->lastCall.empty()) {
        findings.check = OwnerCheck::counted;
        findings.lastCall = DayCount{call->lastCall, countDays(call->lastCall, today_, host_.clock.yearWindow())};
        if (findings.lastCall->days < 0)
            logInvalidDates(area);
    }
    return findings;
}

AgeFindings AreaRules::ageRule(int area, const AreaRow &row, std::int16_t maxDays)
{
    AgeFindings findings;
    findings.age = {row.created.str(), countDays(row.created.view(), today_, host_.clock.yearWindow())};
    if (findings.age.days < 0)
        logInvalidDates(area);
    findings.fires = findings.age.days > maxDays;
    return findings;
}

// Names the area but not the date at fault, and one area can be logged more than once, since each
// failed count calls it separately.
void AreaRules::logInvalidDates(int area)
{
    host_.console.write("Invalid Dates!!");
    host_.console.lineEnd();
    const std::string date = todaySlashDate(host_.clock);
    if (const auto failure = common::appendLogLine(host_.files, std::string("Invalid Dates!! (") +
                                                                    common::areaCapitalLetter(area) + ")  " + date))
        common::endProgram(*failure);
}

} // namespace ksweep
