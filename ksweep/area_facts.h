#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ksweep {

// What the night found out about one area, noted by the rules themselves
// as they run, so that a dry run reports what decided and nothing else.
struct AreaFacts {
    enum class Examination { notReached, examined, offline, vacant, abandoned, noOwner, isProtected, rulesOff };
    enum class Verdict { kept, freedForInactivity, freedAtMaximumAge };
    // Where the inactivity rule took its date from.
    enum class ActivitySource { lastMessage, placeholder, createdNoBase, createdNoDate };
    enum class OwnerCheck { notMade, noUserFile, noSuchUser, noCallKnown, counted };

    // A date as the rule read it, and its count up to today.
    struct Count {
        bool taken = false;
        std::string date;
        std::int16_t days = 0;
    };

    std::string name; // as the pass found them, before any removal
    std::string owner;
    std::string created;
    Examination examination = Examination::notReached;
    ActivitySource activitySource = ActivitySource::lastMessage;
    Count activity;
    OwnerCheck ownerCheck = OwnerCheck::notMade;
    Count lastCall;
    Count age;
    Verdict verdict = Verdict::kept;

    // A count was made that gave no number of days.
    bool uncountable() const
    {
        return (activity.taken && activity.days < 0) || (lastCall.taken && lastCall.days < 0) ||
               (age.taken && age.days < 0);
    }
};

using AreaFactsTable = std::array<AreaFacts, 16>;

} // namespace ksweep
