#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/year_window.h"

namespace common {

// A value below 10 with "0" in front.
std::string twoDigits(int value);
// Characters 3 and 4 of the year's decimal text: 1996 gives "96".
std::string yearDigits(int year);

// MMDDYY
std::string compactDate(const platform::DateTime &when);
// MM/DD/YY
std::string slashDate(const platform::DateTime &when);
// MM/DD/YY  HH:MM
std::string stampText(const platform::DateTime &when);

// A door's MMDDYY as an ISO 8601 date, YYYY-MM-DD, its year read in
// `window`. Nothing for a text that is not six digits of a day of the
// calendar (29 February only in a leap year) in a year of the window.
std::optional<std::string> isoDate(std::string_view compactDate, const platform::YearWindow &window);
// The same, the two-digit year 69 to 99 read as 19YY and 00 to 68 as 20YY,
// as POSIX reads one.
std::optional<std::string> posixIsoDate(std::string_view compactDate);

} // namespace common
