#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace platform {

// The board's clock as KESTLE_CLOCK sets it: the host's local time, or
// that shifted back, or a starting instant the clock runs on from.
struct ClockSetting {
    enum class Kind { host, yearsBack, daysBack, startingAt };
    Kind kind = Kind::host;
    // Years or days back.
    std::int64_t count = 0;
    // The starting instant.
    DateTime start;

    bool operator==(const ClockSetting &) const = default;
};

// The setting, or why the value is none ("KESTLE_CLOCK='-28': ...").
struct ClockSettingRead {
    std::optional<ClockSetting> setting;
    std::string problem;
};

// Reads the variable's value: `-28y` (calendar years back), `-10227d` (days
// back) or `@1996-03-05 04:30`. Unset or empty is the host's own clock, so
// that an empty assignment switches the setting off. Nothing else is
// accepted, blanks included: a night on a clock the sysop did not mean
// could free areas that are not due.
ClockSettingRead readClockSetting(std::optional<std::string_view> value);

// The board's date and time for the host's local `hostNow`, `elapsedSeconds`
// after the clock was set. A year back that has no 29 February gives the
// 28th, so the date stays in its month. The time of day is the host's in
// both shifts.
DateTime boardDateTime(const ClockSetting &setting, const DateTime &hostNow, std::int64_t elapsedSeconds);

} // namespace platform
