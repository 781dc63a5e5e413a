#pragma once

#include <string>

#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace e2e {

// The sample door with the age limit at 60 days: a night of 5 March 1996
// frees Garden Path (created 62 days ago, busy) by its age, and Chat Corner
// (idle), Retro Gaming (owner away) and Night Sky (empty base, long quiet)
// for inactivity.
inline void writeSampleNightDoor(const TempDir &dir)
{
    door_layout::writeSampleDoor(dir.path());
    std::string settings = *dir.get("maint.dat");
    settings[18] = 60; // maxDays
    dir.put("maint.dat", settings);
}

// What that night writes to a redirected standard output.
inline const std::string sampleNightScreen = "Kestle Maintenance Utility v2.0\n"
                                             "Nightly area upkeep for the Kestle door\n"
                                             "\n"
                                             "Removing Chat Corner...  \n"
                                             "Removing Retro Gaming...  \n"
                                             "Removing Garden Path...  \n"
                                             "Removing Night Sky...  \n"
                                             "Done...\n"
                                             "\n";

} // namespace e2e
