#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/year_window.h"

namespace ksweep {

// A door's MMDDYY as an ISO 8601 date, YYYY-MM-DD. In the door's window YY
// from 69 to 99 is 19YY, from 00 to 68 20YY (as POSIX reads a two-digit
// year), as the night's document has always given it; in the opened window
// the year is the window's, as the night counts it. Nothing for a text
// that is not six digits of a day of the calendar.
std::optional<std::string> isoDate(std::string_view compactDate, const platform::YearWindow &window = {});

// Seconds since 1970-01-01 00:00 UTC as YYYY-MM-DDTHH:MM:SSZ.
std::string isoUtcTime(std::int64_t seconds);

} // namespace ksweep
