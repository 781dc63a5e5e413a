/*
 * Turns the door's six-digit dates and counts of seconds into ISO 8601 text for the night's
 * document.
 */
#include "ksweep/night_report_dates.h"

#include <chrono>
#include <cstdio>

#include "common/dates.h"

namespace ksweep {

namespace {

std::string fourDigitDate(int year, unsigned month, unsigned day)
{
    // A four-digit year needs ten characters and the terminator; snprintf cuts longer text instead
    // of overrunning.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    return text;
}

} // namespace

std::optional<std::string> isoDate(std::string_view compactDate, const platform::YearWindow &window)
{
    return window.isOpened() ? common::isoDate(compactDate, window) : common::posixIsoDate(compactDate);
}

std::string isoUtcTime(std::int64_t seconds)
{
    using namespace std::chrono;
    const sys_seconds when{std::chrono::seconds(seconds)};
    // floor goes to the earlier day before 1970 too, which keeps the remainder from 0 to 86399: -1
    // gives 1969-12-31T23:59:59Z.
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
