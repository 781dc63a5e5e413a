/*
 * Turns the door's six-digit dates and the host's second counts into ISO 8601 text. Both paths end
 * in fourDigitDate, so their date parts have one form.
 */
#include "ksweep/night_report_dates.h"

#include <chrono>
#include <cstdio>

namespace ksweep {

namespace {

int twoDigitsAt(std::string_view text, std::size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

std::string fourDigitDate(int year, unsigned month, unsigned day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    return text;
}

} // namespace

std::optional<std::string> isoDate(std::string_view compactDate)
{
    // The length and digit tests must come first: twoDigitsAt checks neither bounds nor
    // characters.
    if (compactDate.size() != 6)
        return std::nullopt;
    for (const char c : compactDate)
        if (c < '0' || c > '9')
            return std::nullopt;
    const int yy = twoDigitsAt(compactDate, 4);
    // The century is settled before the calendar test, as leap days depend on it: 022968 gives
    // 2068-02-29, while 022969 means 1969, which has no such day, and gives nothing.
    const std::chrono::year_month_day date{std::chrono::year(yy >= 69 ? 1900 + yy : 2000 + yy),
                                           std::chrono::month(static_cast<unsigned>(twoDigitsAt(compactDate, 0))),
                                           std::chrono::day(static_cast<unsigned>(twoDigitsAt(compactDate, 2)))};
    if (!date.ok())
        return std::nullopt;
    return fourDigitDate(static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                         static_cast<unsigned>(date.day()));
}

std::string isoUtcTime(std::int64_t seconds)
{
    using namespace std::chrono;
    const sys_seconds when{std::chrono::seconds(seconds)};
    // Floor rather than truncation keeps the time of day from going negative before 1970: -1 gives
    // 1969-12-31T23:59:59Z.
    const sys_days day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> time{when - day};
    char clock[16];
    std::snprintf(clock, sizeof clock, "T%02d:%02d:%02dZ", static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return fourDigitDate(static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                         static_cast<unsigned>(date.day())) +
           clock;
}

} // namespace ksweep
