#include "ksweep/day_count.h"

#include <array>

#include "common/dates.h"
#include "common/text_to_integer.h"
#include "platform/cp437.h"

namespace ksweep {

namespace {

constexpr std::array<std::int16_t, 12> daysInMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<std::int16_t, 12> daysBeforeMonth{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// A date text read as the walk reads it: the month and the day as
// textToInteger gives them, the year as the window's four-digit one.
struct DatePieces {
    int month = 0;
    int day = 0;
    std::optional<int> year;
};

// The two characters at `from` of `text`, fewer or none past its end.
std::string_view digitPairAt(std::string_view text, std::size_t from)
{
    // substr throws for a position beyond the end, so a date that is too short gives empty pairs
    // instead.
    return from < text.size() ? text.substr(from, 2) : std::string_view();
}

// In the door's window a piece that does not convert reads as 0, which no
// year of the window is; the opened window has a year 00, so there the
// piece has to be two characters that convert as a whole.
std::optional<int> yearOf(std::string_view piece, const platform::YearWindow &window)
{
    if (!window.isOpened())
        return window.fullYear(common::textToInteger(piece));
    const auto value = common::wholeInteger(piece);
    if (piece.size() != 2 || !value)
        return std::nullopt;
    return window.fullYear(*value);
}

DatePieces readDate(std::string_view text, const platform::YearWindow &window)
{
    return {common::textToInteger(digitPairAt(text, 0)), common::textToInteger(digitPairAt(text, 2)),
            yearOf(digitPairAt(text, 4), window)};
}

// A month that has no entry (0 or less, above 12) is given 31 days: the
// month test of the step then carries it on, so the walk still ends.
int monthLength(int month)
{
    return month >= 1 && month <= 12 ? daysInMonth[static_cast<std::size_t>(month - 1)] : 31;
}

// A value below 10 with "0" in front, cut to two characters.
void appendPiece(std::string &text, int value)
{
    std::string piece = std::to_string(value);
    if (value < 10)
        piece.insert(piece.begin(), '0');
    text.append(piece, 0, 2);
}

std::string writtenDate(const DatePieces &date)
{
    std::string text;
    appendPiece(text, date.month);
    appendPiece(text, date.day);
    appendPiece(text, *date.year % 100);
    return text;
}

void applyLeapDayRule(std::string &text)
{
    // The walk goes from 0228 straight to 0301 and would never meet an end of 0229. Moved back a
    // day, 022896 to 022996 counts as 0 days.
    if (text.size() >= 4 && text.compare(0, 4, "0229") == 0)
        text[3] = '8';
}

std::string countedText(std::string_view date)
{
    std::string text(date.substr(0, 6));
    applyLeapDayRule(text);
    return text;
}

// The day number of `text` when the walk writes it so, with its pieces.
std::optional<std::int32_t> writtenDayNumber(const std::string &text, const DatePieces &date,
                                             const platform::YearWindow &window)
{
    if (!date.year || date.month < 1 || date.month > 12 || date.day < 1 || date.day > monthLength(date.month) ||
        text != writtenDate(date))
        return std::nullopt;
    return (*date.year - window.first) * 365 + daysBeforeMonth[static_cast<std::size_t>(date.month - 1)] + date.day - 1;
}

// One step of the walk: the start read again, a day on, written anew.
// Gives the year it stepped into, which may lie past the window.
std::optional<int> stepOnce(std::string &text, const platform::YearWindow &window)
{
    DatePieces date = readDate(text, window);
    ++date.day;
    if (date.day > monthLength(date.month)) {
        ++date.month;
        date.day = 1;
    }
    if (date.month > 12) {
        date.year = date.year ? std::optional<int>(*date.year + 1) : std::nullopt;
        date.month = 1;
    }
    if (!date.year || *date.year > window.last)
        return std::nullopt;
    text = writtenDate(date).substr(0, 6);
    return date.year;
}

} // namespace

// Once the start reads as the walk writes its days, every step after is a
// day of the 365-day calendar, so the rest of the walk is the difference
// of two day numbers. Only a start the walk does not write (a day 00, a
// month 13, a year piece " 7") is stepped, and for a few steps at most.
std::int32_t countDays(std::string_view start, std::string_view end, const platform::YearWindow &window)
{
    std::string startText = countedText(start);
    const std::string endText = countedText(end);
    if (!readDate(startText, window).year || !readDate(endText, window).year)
        return -1;

    std::int32_t steps = 0;
    for (;;) {
        if (startText == endText)
            return steps;
        if (const auto from = writtenDayNumber(startText, readDate(startText, window), window)) {
            const auto to = writtenDayNumber(endText, readDate(endText, window), window);
            // An end the walk never writes, or one before the start, is
            // never met: the walk runs off the window's end.
            if (!to || *to < *from)
                return -1;
            return steps + (*to - *from);
        }
        if (!stepOnce(startText, window))
            return -1;
        ++steps;
    }
}

std::optional<Uncountable> whyNotCountable(std::string_view start, std::string_view end,
                                           const platform::YearWindow &window)
{
    if (countDays(start, end, window) >= 0)
        return std::nullopt;
    const std::string startText = countedText(start);
    const std::string endText = countedText(end);
    if (!readDate(endText, window).year)
        return Uncountable::todayOutsideWindow;
    if (!readDate(startText, window).year) {
        const std::string_view year = digitPairAt(startText, 4);
        const bool digits = year.size() == 2 && year[0] >= '0' && year[0] <= '9' && year[1] >= '0' && year[1] <= '9';
        return digits ? Uncountable::dateOutsideWindow : Uncountable::noDate;
    }
    const auto from = dayNumber(startText, window);
    const auto to = dayNumber(endText, window);
    if (from && to && *from > *to)
        return Uncountable::afterToday;
    return Uncountable::noDate;
}

std::string uncountableText(std::string_view start, std::string_view end, const platform::YearWindow &window)
{
    bool digits = start.size() == 6;
    for (const char c : start)
        digits = digits && c >= '0' && c <= '9';
    std::string shown;
    if (digits) {
        shown.append(start.substr(0, 2)).append("/").append(start.substr(2, 2)).append("/").append(start.substr(4, 2));
    } else {
        shown.append("\"").append(platform::cp437ToUtf8(start)).append("\"");
    }
    switch (whyNotCountable(start, end, window).value_or(Uncountable::noDate)) {
    case Uncountable::todayOutsideWindow:
        return "today lies outside " + window.text();
    case Uncountable::dateOutsideWindow:
        return shown + " lies outside " + window.text();
    case Uncountable::afterToday:
        return shown + " lies after today";
    case Uncountable::noDate:
        break;
    }
    return shown + " is no date";
}

std::optional<std::int32_t> dayNumber(std::string_view date, const platform::YearWindow &window)
{
    if (date.size() != 6)
        return std::nullopt;
    const std::string text = countedText(date);
    return writtenDayNumber(text, readDate(text, window), window);
}

std::string todayCompactDate(platform::Clock &clock)
{
    return common::compactDate(clock.now());
}

std::string todaySlashDate(platform::Clock &clock)
{
    return common::slashDate(clock.now());
}

} // namespace ksweep
