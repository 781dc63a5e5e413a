/*
 * Turns the text of the clock setting into a ClockSetting, and applies such a setting to the
 * host's time. readClockSetting chooses the form by the first and last characters and gives either
 * a setting or a problem text, not both. boardDateTime makes no range checks of its own and relies
 * on those made while reading. A shift in days and a starting instant go through a day count,
 * while a shift in years changes the calendar fields directly. No state is kept between calls.
 */
#include "platform/clock_setting.h"

namespace platform {

namespace {

// Far enough for any board (the door's years lie some thirty back), near
// enough that every date stays one of four-digit years.
constexpr std::int64_t mostYearsBack = 1000;
// 1000 years of 366 days, so that the limit in days is no tighter than the one in years.
constexpr std::int64_t mostDaysBack = 366000;

constexpr const char *forms = "-Ny (years back), -Nd (days back) or @YYYY-MM-DD HH:MM (a starting instant)";

// The value as the sysop can read it on a terminal.
std::string quoted(std::string_view value)
{
    std::string shown = "KESTLE_CLOCK='";
    // Control bytes become '?' so that the message cannot move the cursor or change the terminal.
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
    // replaced too.
    for (const char c : value)
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return shown + "'";
}

ClockSettingRead refused(std::string_view value, const std::string &why)
{
    return {std::nullopt, quoted(value) + why};
}

bool allDigits(std::string_view text)
{
    // An empty text has no number, so "-y" and "-d" are refused rather than read as zero.
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The digits' number, or -1 past `most` (however many digits there are).
std::int64_t numberUpTo(std::string_view digits, std::int64_t most)
{
    std::int64_t number = 0;
    for (const char c : digits) {
        number = number * 10 + (c - '0');
        // Testing after each digit keeps the number small however long the text is, so it cannot
        // overflow. With a limit of 1000, "99999" stops at 9999.
        if (number > most)
            return -1;
    }
    return number;
}

bool isLeapYear(std::int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(std::int64_t year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back (H. Hinnant's civil-date algorithms).
std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    // Years run from March here, which puts the leap day last; January and February count to the
    // year before.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // Gives 0 for 1 March and 306 for 1 January. For 1996-03-05 it is 4, the day of the era is
    // 144640, and the result is 4 * 146097 + 144640 - 719468 = 9560.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

DateTime civilFromDays(std::int64_t days, int hour, int minute)
{
    days += 719468;
    // 400 years have 146097 days. Division rounds towards zero, so negative counts are moved down
    // first to land in the era before.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out of the count first, so that dividing by 365 does not reach the next
    // year too early.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    // Index 0 is March; 10 and 11 are January and February, which belong to the next calendar
    // year, hence the 1 added below.
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), month, day, hour, minute};
}

int twoDigits(std::string_view text, std::size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

ClockSettingRead readStart(std::string_view value)
{
    // "@YYYY-MM-DD HH:MM"
    const std::string_view text = value.substr(1);
    // The size is tested first, so that the fixed positions after it exist. twoDigits makes no
    // checks and depends on this test.
    const bool shaped = text.size() == 16 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
                        allDigits(text.substr(0, 4)) && allDigits(text.substr(5, 2)) && allDigits(text.substr(8, 2)) &&
                        allDigits(text.substr(11, 2)) && allDigits(text.substr(14, 2));
    if (!shaped)
        return refused(value, std::string(" is none of ") + forms);
    DateTime start{static_cast<int>(numberUpTo(text.substr(0, 4), 9999)), twoDigits(text, 5), twoDigits(text, 8),
                   twoDigits(text, 11), twoDigits(text, 14)};
    // The month is tested before daysInMonth uses it as an index, so this order must stay.
    if (start.year < 1 || start.month < 1 || start.month > 12 || start.day < 1 ||
        start.day > daysInMonth(start.year, start.month) || start.hour > 23 || start.minute > 59)
        return refused(value, ": no such date or time");
    ClockSetting setting;
    setting.kind = ClockSetting::Kind::startingAt;
    setting.start = start;
    return {setting, {}};
}

} // namespace

ClockSettingRead readClockSetting(std::optional<std::string_view> value)
{
    if (!value || value->empty())
        return {ClockSetting{}, {}};
    if (value->front() == '@')
        return readStart(*value);
    const char unit = value->back();
    // The size test keeps `size() - 2` from wrapping round on a one-character value. "-28y" leaves
    // "28"; anything under three characters leaves no digits and is refused below.
    const std::string_view digits = value->size() >= 3 ? value->substr(1, value->size() - 2) : std::string_view();
    if (value->front() != '-' || (unit != 'y' && unit != 'd') || !allDigits(digits))
        return refused(*value, std::string(" is none of ") + forms);
    const bool years = unit == 'y';
    const std::int64_t most = years ? mostYearsBack : mostDaysBack;
    const std::int64_t count = numberUpTo(digits, most);
    // Only a count over the limit is negative. Zero passes, and "-0d" gives the host's own date.
    if (count < 0)
        return refused(*value, ": at most " + std::to_string(most) + (years ? " years" : " days") + " back");
    ClockSetting setting;
    setting.kind = years ? ClockSetting::Kind::yearsBack : ClockSetting::Kind::daysBack;
    setting.count = count;
    return {setting, {}};
}

DateTime boardDateTime(const ClockSetting &setting, const DateTime &hostNow, std::int64_t elapsedSeconds)
{
    switch (setting.kind) {
    case ClockSetting::Kind::host:
        break;
    case ClockSetting::Kind::yearsBack: {
        DateTime shifted = hostNow;
        shifted.year = static_cast<int>(hostNow.year - setting.count);
        // 29 February 2024 less 25 years falls in 1999 and becomes the 28th; less 28 years it
        // falls in 1996 and stays.
        if (shifted.month == 2 && shifted.day == 29 && !isLeapYear(shifted.year))
            shifted.day = 28;
        return shifted;
    }
    case ClockSetting::Kind::daysBack:
        return civilFromDays(daysFromCivil(hostNow.year, hostNow.month, hostNow.day) - setting.count, hostNow.hour,
                             hostNow.minute);
    case ClockSetting::Kind::startingAt: {
        // A host clock set back meanwhile stops the board's, never runs it back.
        const std::int64_t minutes =
            (elapsedSeconds > 0 ? elapsedSeconds : 0) / 60 + setting.start.hour * 60 + setting.start.minute;
        const std::int64_t days = daysFromCivil(setting.start.year, setting.start.month, setting.start.day);
        // The minutes count from midnight of the starting day, so each full 1440 is a day to
        // carry. A start at 04:30 with 86400 seconds elapsed gives 1440 + 270 = 1710: one day on,
        // at 04:30 again.
        return civilFromDays(days + minutes / 1440, static_cast<int>(minutes % 1440 / 60),
                             static_cast<int>(minutes % 60));
    }
    }
    return hostNow;
}

} // namespace platform
