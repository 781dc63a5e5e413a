/*
 * Counts the days between two dates by moving the start text on one day at a time until it equals
 * the end text, and supplies today's date in two written forms. Each step reads the text into
 * numbers, carries day into month and month into year, and writes it back, so the comparison is
 * between texts of one form.
 */
#include "ksweep/day_count.h"

#include <array>

#include "common/dates.h"
#include "common/text_to_integer.h"

namespace ksweep {

namespace {

constexpr std::array<std::int16_t, 12> daysInMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct DatePieces {
    std::int16_t month = 0;
    std::int16_t day = 0;
    std::int16_t year = 0;
};

// The two characters at `from` of `text`, fewer or none past its end.
std::string_view digitPairAt(std::string_view text, std::size_t from)
{
    // substr throws for a position beyond the end, so a date that is too short gives empty pairs
    // instead.
    return from < text.size() ? text.substr(from, 2) : std::string_view();
}

DatePieces readDate(std::string_view text)
{
    return {common::textToInteger(digitPairAt(text, 0)), common::textToInteger(digitPairAt(text, 2)),
            common::textToInteger(digitPairAt(text, 4))};
}

bool yearCounts(std::int16_t year)
{
    return year >= 94 && year <= 99;
}

// A month that has no entry (0 or less, above 12) is given 31 days: the
// month test of the step then carries it on, so the walk still ends.
std::int16_t monthLength(std::int16_t month)
{
    return month >= 1 && month <= 12 ? daysInMonth[static_cast<std::size_t>(month - 1)] : 31;
}

std::string writtenPiece(int value)
{
    std::string text = value < 10 ? "0" + std::to_string(value) : std::to_string(value);
    return text.substr(0, 2);
}

void applyLeapDayRule(std::string &text)
{
    // The walk goes from 0228 straight to 0301 and would never meet an end of 0229. Moved back a
    // day, 022896 to 022996 counts as 0 days.
    if (text.size() >= 4 && text.compare(0, 4, "0229") == 0)
        text[3] = '8';
}

} // namespace

std::int16_t countDays(std::string_view start, std::string_view end)
{
    std::string startText(start.substr(0, 6));
    std::string endText(end.substr(0, 6));
    std::int16_t steps = 0;

    applyLeapDayRule(startText);
    applyLeapDayRule(endText);

    DatePieces from = readDate(startText);
    const DatePieces to = readDate(endText);
    if (!yearCounts(from.year) || !yearCounts(to.year))
        return -1;

    for (;;) {
        // Equal dates skip the step and give 0. From 123198 to 010199, day 32 carries to month 13,
        // which carries to January of 99: one step.
        if (startText != endText) {
            from = readDate(startText);
            ++from.day;
            ++steps;
            if (from.day > monthLength(from.month)) {
                ++from.month;
                from.day = 1;
            }
            if (from.month > 12) {
                ++from.year;
                from.month = 1;
            }
            startText = (writtenPiece(from.month) + writtenPiece(from.day) + writtenPiece(from.year)).substr(0, 6);
        }
        // The year is tested as a number because 100 would be written as "10". This is also what
        // stops the walk when the end lies before the start: it runs past 99 and gives -1.
        if (!yearCounts(from.year))
            steps = -1;
        if (startText == endText || steps < 0)
            break;
    }
    return steps;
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
