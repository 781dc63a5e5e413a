#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How a two-digit year of the door's dates is read, as KESTLE_YEARS sets
// it: the door's own years, 1994 to 1999, or those and 2000 to 2093 (00 to
// 93), a window that a board on today's clock, or on a shifted clock past
// 2027, needs to count its days.
struct YearWindow {
    int first = 1994;
    int last = 1999;

    bool isOpened() const { return last != 1999; }
    // "1994-1999"
    std::string text() const;
    // The four-digit year of a two-digit one (0 to 99), or nothing outside
    // the window.
    std::optional<int> fullYear(int twoDigits) const;

    bool operator==(const YearWindow &) const = default;
};

inline constexpr int openedWindowLast = 2093;

// The window, or why the value is none ("KESTLE_YEARS='yes': ...").
struct YearWindowRead {
    std::optional<YearWindow> window;
    std::string problem;
};

// `1994-1999` or `1994-2093`; unset or empty is the door's window. Nothing
// else, blanks included: a night that read its years otherwise than the
// sysop meant could free areas that are not due.
YearWindowRead readYearWindow(std::optional<std::string_view> value);

} // namespace platform
