#pragma once

#include <string>

#include "platform/clock.h"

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

} // namespace common
