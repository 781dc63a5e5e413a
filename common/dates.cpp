/*
 * Builds the digit texts of dates and times from a clock reading; stampText extends slashDate, and
 * both date forms pad through twoDigits.
 */
#include "common/dates.h"

namespace common {

std::string twoDigits(int value)
{
    std::string text = std::to_string(value);
    return text.size() == 1 ? "0" + text : text;
}

std::string yearDigits(int year)
{
    std::string text = std::to_string(year);
    // A one- or two-digit year gives an empty text; substr(2) on a single character would throw.
    return text.size() > 2 ? text.substr(2, 2) : std::string();
}

std::string compactDate(const platform::DateTime &when)
{
    return twoDigits(when.month) + twoDigits(when.day) + yearDigits(when.year);
}

std::string slashDate(const platform::DateTime &when)
{
    return twoDigits(when.month) + "/" + twoDigits(when.day) + "/" + yearDigits(when.year);
}

std::string stampText(const platform::DateTime &when)
{
    return slashDate(when) + "  " + twoDigits(when.hour) + ":" + twoDigits(when.minute);
}

} // namespace common
