#pragma once

#include <string>

#include "common/record_layouts.h"

namespace door_layout {

// A door directory of version 2.0 with 1996 dates: a few areas that a night
// of 5 March 1996 frees, and some it keeps. Files are written into
// `directory`, which must exist.
void writeSampleDoor(const std::string &directory);

// The days from the sample door's night, 5 March 1996, to the night of
// `year`-`month`-`day` (1994 to 2093), counted as the door counts them.
int daysFromSampleNight(int year, int month, int day);
// Moves every date of the door in `directory` (main2.dat, user.dat, the
// message bases) by `days` of the door's calendar, so that a sample door
// dated for one night is dated for another, with the same verdicts when
// the years are read as 1994 to 2093 (KESTLE_YEARS=1994-2093).
void moveDoorDates(const std::string &directory, int days);

// A door directory of the previous version, for the upgrade.
void writePreviousDoor(const std::string &directory);

// The previous version's maint.dat as these doors carry it: the flags of
// areas 1 to 8, then the two limits. The upgrade deletes it unread, so no
// program knows this layout.
inline constexpr common::SettingsLayout previousSettingsLayout{
    .size = 12,
    .exempt = {0, common::previousAreaCount, "exempt"},
    .inactiveDays = {8, "inactiveDays"},
    .maxDays = {10, "maxDays"},
};
static_assert(common::packed(previousSettingsLayout));

// Those settings with no area protected.
std::string previousSettings(int inactiveDays, int maxDays);

} // namespace door_layout
