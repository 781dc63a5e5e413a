#include <string>
#include <vector>

#include "common/area_names.h"
#include "common/log_file.h"
#include "common/message_ends.h"
#include "common/program_end.h"
#include "common/record_io.h"
#include "ksweep/day_count.h"
#include "ksweep/maintenance_run.h"

namespace ksweep {

namespace {

// Characters [from, from + length) of `text`, shorter or empty past its end.
std::string_view piece(std::string_view text, std::size_t from, std::size_t length)
{
    return from < text.size() ? text.substr(from, length) : std::string_view();
}

// The day from which the area's message activity counts, and where it
// came from.
std::string activityDate(const common::MessageEnds &ends, const AreaRow &row, AreaFacts::ActivitySource &source)
{
    using Source = AreaFacts::ActivitySource;
    source = Source::lastMessage;
    if (ends.lastMessageIndex < 0) {
        source = Source::createdNoBase;
        return row.created.str();
    }
    const std::string_view stamp = ends.lastRecord.stamp.view();
    // The empty-base placeholder carries a CompactDate in its stamp.
    if (ends.lastMessageIndex == 0 && ends.lastRecord.number == -1) {
        source = Source::placeholder;
        return std::string(piece(stamp, 0, 6));
    }
    if (stamp.substr(0, 4) == "none") {
        source = Source::createdNoDate;
        return row.created.str();
    }
    // MM/DD/YY  HH:MM gives MMDDYY.
    return std::string(piece(stamp, 0, 2)) + std::string(piece(stamp, 3, 2)) + std::string(piece(stamp, 6, 2));
}

// maxAgeReason is true only while the age rule compares and removes, and
// false again however that ends.
class AgeReason {
public:
    explicit AgeReason(bool &flag) : flag_(flag) { flag_ = true; }
    ~AgeReason() { flag_ = false; }
    AgeReason(const AgeReason &) = delete;
    AgeReason &operator=(const AgeReason &) = delete;

private:
    bool &flag_;
};

} // namespace

void MaintenanceRun::inactivityRule()
{
    const auto ends = common::readMessageEnds(host.files, currentArea);
    if (!ends)
        common::endProgram(1);
    AreaFacts &facts = currentFacts();
    const std::string date = activityDate(*ends, areas.row(currentArea), facts.activitySource);
    const std::int16_t messageDays = countDays(date, today.view());
    facts.activity = {true, date, messageDays};
    if (messageDays < 0)
        logInvalidDates();
    // Made in every case, so that a bad last-call date is always reported.
    const std::int16_t ownerDays = ownerCallDays();
    if (messageDays > settings.inactiveDays || ownerDays > settings.inactiveDays)
        removeArea();
}

std::int16_t MaintenanceRun::ownerCallDays()
{
    std::int16_t ownerDays = 0;
    std::string lastCall;
    AreaFacts &facts = currentFacts();
    if (lastUserIndex < 0) {
        facts.ownerCheck = AreaFacts::OwnerCheck::noUserFile;
        return ownerDays;
    }

    // user.dat held records at start-up; losing it now is a failure.
    auto file = host.files.openExisting("user.dat");
    if (!file)
        common::endProgram(1);
    // One pass serves every area's owner; the last match wins, even with
    // an empty last call.
    std::vector<OwnerName> owners;
    for (int area = 1; area <= common::areaCount; ++area)
        if (isEligible(area))
            owners.push_back(areas.row(area).owner);
    const auto call = ownerCalls.lookUp(*file, lastUserIndex, areas.row(currentArea).owner, std::move(owners));
    if (!call)
        common::endProgram(1);
    file->close();
    lastCall = call->lastCall;
    facts.ownerCheck = call->found ? AreaFacts::OwnerCheck::noCallKnown : AreaFacts::OwnerCheck::noSuchUser;

    if (!lastCall.empty()) {
        ownerDays = countDays(lastCall, today.view());
        facts.ownerCheck = AreaFacts::OwnerCheck::counted;
        facts.lastCall = {true, lastCall, ownerDays};
        if (ownerDays < 0)
            logInvalidDates();
    }
    return ownerDays;
}

void MaintenanceRun::ageRule()
{
    const std::int16_t ageDays = countDays(areas.row(currentArea).created.view(), today.view());
    currentFacts().age = {true, areas.row(currentArea).created.str(), ageDays};
    if (ageDays < 0)
        logInvalidDates();
    AgeReason reason(maxAgeReason);
    if (ageDays > settings.maxDays)
        removeArea();
}

void MaintenanceRun::logInvalidDates()
{
    host.console.write("Invalid Dates!!");
    host.console.lineEnd();
    const std::string date = todaySlashDate(host.clock);
    if (!common::appendLogLine(host.files, std::string("Invalid Dates!! (") + common::areaCapitalLetter(currentArea) +
                                               ")  " + date))
        common::endProgram(1);
}

} // namespace ksweep
