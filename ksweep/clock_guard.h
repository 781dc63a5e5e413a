#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace ksweep {

// In the opened window a night on the host's clock over a board kept years
// back would count every area as idle for decades and free them all. The
// door's newest date (the last message of an area in use, or where no
// area has one, main2.dat's creation dates) tells the board's clock: when
// it lies more than 366 days before `today`, the night's clock is not the
// board's. Gives why, as "the door's newest date, 12/30/99, lies 9,860 days
// before tonight's 01/04/27: the night's clock is not the board's; set
// KESTLE_CLOCK (see KSWEEP20(1), DATES)", or nothing. Reads only, and
// never in the door's own window, whose years a shifted clock keeps.
std::optional<std::string> clockNotTheBoards(platform::Host &host, std::string_view today);

} // namespace ksweep
