#pragma once

#include <cstdint>

#include "platform/year_window.h"

namespace platform {

struct DateTime {
    int year = 0;  // four digits
    int month = 0; // 1 to 12
    int day = 0;   // 1 to 31
    int hour = 0;  // 0 to 23
    int minute = 0;

    bool operator==(const DateTime &) const = default;
};

// The local time of the board's clock, and waits.
class Clock {
public:
    virtual ~Clock() = default;
    // The board's date and time: the door's calendar, whatever the host's.
    virtual DateTime now() = 0;
    // Whether the board's clock setting shifts the host's; a date outside
    // the door's years then is the setting's, not a missing one.
    virtual bool isSet() const { return false; }
    // How the board's two-digit years are read (KESTLE_YEARS).
    virtual YearWindow yearWindow() const { return {}; }
    // The host's own time, seconds since 1970-01-01 00:00 UTC, unshifted:
    // when a run really started and ended, for a monitor.
    virtual std::int64_t systemSeconds() = 0;
    virtual void sleepMilliseconds(int milliseconds) = 0;
};

} // namespace platform
