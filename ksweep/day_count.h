#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace ksweep {

// Whole days from `start` to `end`, two CompactDates of which the first six
// characters count, walked one day at a time through a calendar without
// leap years. -1 when the count is invalid: a year outside 94 to 99, or an
// end that the walk never meets.
std::int16_t countDays(std::string_view start, std::string_view end);

// Today as MMDDYY and as MM/DD/YY, read from the clock at each call.
std::string todayCompactDate(platform::Clock &clock);
std::string todaySlashDate(platform::Clock &clock);

} // namespace ksweep
