// The count in the opened window (KESTLE_YEARS=1994-2093), and the computed
// count against the walk it stands for, stepped one day at a time as the
// door steps it, in both windows.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/text_to_integer.h"
#include "ksweep/day_count.h"

namespace {

using ksweep::countDays;

const platform::YearWindow doorWindow{};
const platform::YearWindow openedWindow{1994, 2093};

// The walk as the door makes it, each step read again from the text it
// wrote, its year as the window's four-digit one.
std::optional<int> steppedYear(std::string_view text, const platform::YearWindow &window)
{
    const std::string_view piece = text.size() > 4 ? text.substr(4, 2) : std::string_view();
    if (!window.isOpened())
        return window.fullYear(common::textToInteger(piece));
    const auto value = common::wholeInteger(piece);
    return piece.size() == 2 && value ? window.fullYear(*value) : std::nullopt;
}

std::string piece(int value)
{
    std::string text = std::to_string(value);
    if (value < 10)
        text.insert(text.begin(), '0');
    return text.substr(0, 2);
}

int steppedWalk(std::string_view start, std::string_view end, const platform::YearWindow &window)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::string from(start.substr(0, 6)), to(end.substr(0, 6));
    for (std::string *text : {&from, &to})
        if (text->size() >= 4 && text->compare(0, 4, "0229") == 0)
            (*text)[3] = '8';
    if (!steppedYear(from, window) || !steppedYear(to, window))
        return -1;
    int steps = 0;
    while (from != to) {
        int month = common::textToInteger(from.substr(0, 2));
        int day = common::textToInteger(from.size() > 2 ? from.substr(2, 2) : "");
        int year = *steppedYear(from, window);
        ++day;
        ++steps;
        if (day > (month >= 1 && month <= 12 ? lengths[month - 1] : 31)) {
            ++month;
            day = 1;
        }
        if (month > 12) {
            ++year;
            month = 1;
        }
        if (year > window.last)
            return -1;
        from = (piece(month) + piece(day) + piece(year % 100)).substr(0, 6);
    }
    return steps;
}

} // namespace

TEST(OpenedWalk, CountsAcrossTheCenturyUpTo2093)
{
    const struct {
        const char *start;
        const char *end;
        int days;
    } cases[] = {
        {"123199", "010100", 1},     {"120199", "010500", 35},
        {"022928", "030128", 1}, // 29 February reads as the 28th, in 2028 too
        {"010194", "123193", 36499}, {"010100", "010127", 27 * 365},
        {"123193", "010427", -1},                              // 2093: after today
        {"010427", "010427", 0},     {"123193", "010194", -1}, // a step past 31 December 2093
        {"0101 7", "010207", 1}, // " 7" converts as a whole: 2007, written 07 from the first step
        {"01017 ", "010207", -1},    {"0101", "010207", -1},
        {"0101a1", "010207", -1},    {"010127", "1/5/27", -1}, // an end the walk never writes
        {"010127", "023027", -1},    {"000127", "010127", 31}, // month 00 has 31 days, then January
        {"130199", "010200", 1},                               // month 13 carried into the next year, 2000
    };
    for (const auto &c : cases) {
        EXPECT_EQ(countDays(c.start, c.end, openedWindow), c.days) << c.start << " to " << c.end;
        EXPECT_EQ(steppedWalk(c.start, c.end, openedWindow), c.days) << c.start << " to " << c.end;
    }
    // The door's window is the door's: none of the years 00 to 93.
    EXPECT_EQ(countDays("123199", "010100"), -1);
    EXPECT_EQ(countDays("0101 7", "010207"), -1);
}

TEST(OpenedWalk, ComputedCountIsTheSteppedWalkOnEdgeTexts)
{
    const char *texts[] = {
        "010194", "123199", "010100", "123193", "022896", "022996", "030196", "000196", "014596", "453196",
        "130196", "-10196", "00-196", "$F0196", "990196", "0305",   "",       "03/05/", "1/5/96", "023096",
        "0101 7", "01017 ", "0101a1", "0101+7", "0101$F", "010193", "010199", "123100", "000000", "1231-1",
        "0001 0", "123192", "120599", "013194", "12319",  "0229",   "022900", "310100", "003100", "999999",
    };
    for (const auto &window : {doorWindow, openedWindow})
        for (const char *start : texts)
            for (const char *end : texts)
                ASSERT_EQ(countDays(start, end, window), steppedWalk(start, end, window))
                    << start << " to " << end << " in " << window.text();
}

TEST(OpenedWalk, ComputedCountIsTheSteppedWalkOnARandomSample)
{
    std::mt19937 random(20270104);
    std::uniform_int_distribution<int> month(0, 14), day(0, 33), year(0, 99);
    const auto date = [&] { return piece(month(random)) + piece(day(random)) + piece(year(random)); };
    for (const auto &window : {doorWindow, openedWindow})
        for (int k = 0; k < 1000; ++k) {
            const std::string start = date();
            const std::string end = date();
            ASSERT_EQ(countDays(start, end, window), steppedWalk(start, end, window))
                << start << " to " << end << " in " << window.text();
        }
}
