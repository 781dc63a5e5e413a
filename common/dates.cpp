/*
 * Turns a clock reading into the door's date and time texts, and six-digit dates back into ISO
 * form. The texts are joined from two small digit helpers. Both ISO readers go through one shared
 * checker and differ only in how they pick the century.
 */
#include "common/dates.h"

#include <chrono>
#include <cstdio>

namespace common {

std::string twoDigits(int value)
{
    // Only a single character is padded: 7 gives "07", while 123 stays three characters long.
    std::string text = std::to_string(value);
    return text.size() == 1 ? "0" + text : text;
}

std::string yearDigits(int year)
{
    std::string text = std::to_string(year);
    // A year below 100 gives an empty text, and 12345 gives "34".
    return text.size() > 2 ? text.substr(2, 2) : std::string();
}

namespace {

// The date of six digits, its year given by `yearOf` from the last two.
template <typename YearOf> std::optional<std::string> isoDateBy(std::string_view compact, YearOf yearOf)
{
    if (compact.size() != 6)
        return std::nullopt;
    // Checked before any arithmetic, since the pairs below subtract '0' without looking at the
    // character.
    for (const char c : compact)
        if (c < '0' || c > '9')
            return std::nullopt;
    // For "030596" the pairs at 0, 2 and 4 are 3, 5 and 96: month, day, year.
    const auto pair = [&](std::size_t at) { return (compact[at] - '0') * 10 + (compact[at + 1] - '0'); };
    const std::optional<int> year = yearOf(pair(4));
    if (!year)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(pair(0))),
                                           std::chrono::day(static_cast<unsigned>(pair(2)))};
    // Month 00 or 13, day 00 and 30 February all end here.
    if (!date.ok())
        return std::nullopt;
    // Room for any int, though the year has four digits.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", *year, pair(0), pair(2));
    return text;
}

} // namespace

std::optional<std::string> isoDate(std::string_view compactDate, const platform::YearWindow &window)
{
    return isoDateBy(compactDate, [&](int twoDigits) { return window.fullYear(twoDigits); });
}

std::optional<std::string> posixIsoDate(std::string_view compactDate)
{
    return isoDateBy(compactDate, [](int twoDigits) {
        return std::optional<int>(twoDigits >= 69 ? 1900 + twoDigits : 2000 + twoDigits);
    });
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
