/*
 * Turns two-digit years into full years within a window, and reads that window from a setting that
 * accepts two spellings. A refused setting comes back as a message in place of the window, with
 * its control characters shown as question marks.
 */
#include "platform/year_window.h"

namespace platform {

std::string YearWindow::text() const
{
    return std::to_string(first) + "-" + std::to_string(last);
}

std::optional<int> YearWindow::fullYear(int twoDigits) const
{
    if (twoDigits < 0 || twoDigits > 99)
        return std::nullopt;
    // From 1994, 96 gives 1900 + 96 = 1996 and 05 gives 2005, which the range test below refuses
    // for 1994-1999.
    const int year = twoDigits >= first % 100 ? first - first % 100 + twoDigits : first - first % 100 + 100 + twoDigits;
    if (year < first || year > last)
        return std::nullopt;
    return year;
}

YearWindowRead readYearWindow(std::optional<std::string_view> value)
{
    if (!value || value->empty() || *value == "1994-1999")
        return {YearWindow{}, {}};
    if (*value == "1994-2093")
        return {YearWindow{1994, openedWindowLast}, {}};
    std::string shown = "KESTLE_YEARS='";
    for (const char c : *value)
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return {std::nullopt, shown + "' is neither 1994-1999 (the door's years) nor 1994-2093 (00 to 93 read as 2000 "
                                  "to 2093)"};
}

} // namespace platform
