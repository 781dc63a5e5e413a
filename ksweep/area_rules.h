#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "common/message_ends.h"

#include "ksweep/area_report.h"
#include "ksweep/area_table.h"
#include "ksweep/owner_calls.h"
#include "platform/host.h"

namespace ksweep {

// The day from which the area's message activity counts, and where it
// came from.
std::pair<std::string, ActivitySource> activityDate(const common::MessageEnds &ends, const AreaRow &row);

// The two ageing rules, as a night makes them for one area: every count up
// to `today`, every date that cannot be counted logged as it is met. A rule
// only finds; the area pass frees the area when it says so. Each ends the
// program with status 1 when a file it needs fails it.
class AreaRules {
public:
    // `lastUserIndex`: user.dat's record count minus 1 at start-up, -1 when
    // there was no user to check.
    AreaRules(platform::Host &host, std::string today, std::int64_t lastUserIndex, OwnerCalls &ownerCalls);

    // Fires when the last message, or the owner's last call, lies more than
    // `inactiveDays` back.
    InactivityFindings inactivityRule(int area, const AreaRow &row, std::int16_t inactiveDays);
    // Fires when the area was created more than `maxDays` ago.
    AgeFindings ageRule(int area, const AreaRow &row, std::int16_t maxDays);

    // The days since the owner's last call, by the last record of user.dat
    // that carries the owner's name.
    OwnerFindings ownerCallDays(int area, const AreaRow &row);
    // "Invalid Dates!!" on the screen and in log.txt.
    void logInvalidDates(int area);

private:
    platform::Host &host_;
    const std::string today_;
    const std::int64_t lastUserIndex_;
    OwnerCalls &ownerCalls_;
};

} // namespace ksweep
