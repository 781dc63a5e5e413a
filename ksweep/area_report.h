#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/area_names.h"

namespace ksweep {

// Why an area was freed; it chooses the texts of the log line and the
// notice.
enum class RemovalReason { inactivity, maximumAge };

// A date as a rule read it, and its count of days up to today (negative:
// the dates cannot be counted).
struct DayCount {
    std::string date;
    std::int32_t days = 0;
};

// Where the inactivity rule took the date of the area's last activity from.
enum class ActivitySource { lastMessage, placeholder, createdNoBase, createdNoDate };

// What user.dat said of the area's owner.
enum class OwnerCheck { noUserFile, noSuchUser, noCallKnown, counted };

struct OwnerFindings {
    OwnerCheck check = OwnerCheck::noUserFile;
    std::optional<DayCount> lastCall; // when a call was counted
    // The days the rule compares: 0 when no call is counted.
    std::int32_t days() const { return lastCall ? lastCall->days : 0; }
};

struct InactivityFindings {
    ActivitySource source = ActivitySource::lastMessage;
    DayCount activity;
    OwnerFindings owner;
    bool fires = false;
};

struct AgeFindings {
    DayCount age;
    bool fires = false;
};

// Why the area pass gives an area to the rules or not, in the order of the
// eligibility test.
enum class Examination { notReached, examined, offline, vacant, abandoned, noOwner, isProtected, rulesOff };

enum class Verdict { kept, freedForInactivity, freedAtMaximumAge };

// What the night found of one area: the row as the pass met it, before any
// removal, and what each rule that ran found.
struct AreaReport {
    std::string name;
    std::string owner;
    std::string created;
    Examination examination = Examination::notReached;
    std::optional<InactivityFindings> inactivity;
    std::optional<AgeFindings> age;
    Verdict verdict = Verdict::kept;

    // A count was made that gave no number of days.
    bool uncountable() const { return uncountableDate().has_value(); }
    // The first date of such a count, in the order the rules count.
    std::optional<std::string> uncountableDate() const
    {
        if (inactivity && inactivity->activity.days < 0)
            return inactivity->activity.date;
        if (inactivity && inactivity->owner.lastCall && inactivity->owner.lastCall->days < 0)
            return inactivity->owner.lastCall->date;
        if (age && age->age.days < 0)
            return age->age.date;
        return std::nullopt;
    }
};

using NightReport = std::array<AreaReport, common::areaCount>;

} // namespace ksweep
