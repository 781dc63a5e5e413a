#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/year_window.h"

namespace ksweep {

// Whole days from `start` to `end`, two CompactDates of which the first six
// characters count, as a walk one day at a time through a calendar without
// leap years would count them: the walk writes every day it passes as
// MMDDYY and ends where that reads exactly like `end`. -1 when the count is
// invalid: a year outside `window`, or an end that the walk never meets
// before the window's last day. In the door's window (1994 to 1999) a
// count is at most 2,189 days; in the opened one, 36,499.
std::int32_t countDays(std::string_view start, std::string_view end, const platform::YearWindow &window = {});

// Why a count gave no number of days.
enum class Uncountable {
    todayOutsideWindow, // the end's year lies outside the window
    dateOutsideWindow,  // the start's year is two digits outside it
    afterToday,         // the start is a date after the end
    noDate,             // the start is no date the walk can count from
};
// Nothing when the count gives a number.
std::optional<Uncountable> whyNotCountable(std::string_view start, std::string_view end,
                                           const platform::YearWindow &window = {});

// Why, for standard error: "01/05/30 lies after today", "\"1/5/96\" is no
// date" (the date as UTF-8).
std::string uncountableText(std::string_view start, std::string_view end, const platform::YearWindow &window = {});

// The day of the walk's calendar that `date` is, counted from 1 January of
// the window's first year: only a text the walk writes (MMDDYY, a day of a
// 365-day year, 29 February read as the 28th) in the window has one.
std::optional<std::int32_t> dayNumber(std::string_view date, const platform::YearWindow &window = {});

// Today as MMDDYY and as MM/DD/YY, read from the clock at each call.
std::string todayCompactDate(platform::Clock &clock);
std::string todaySlashDate(platform::Clock &clock);

} // namespace ksweep
