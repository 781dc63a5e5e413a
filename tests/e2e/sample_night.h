#pragma once

#include <set>
#include <string>
#include <vector>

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

// The night's time, with the clock at its own pace, so that a notice's
// stamp reads 14:07 however slow the machine.
inline const std::string sampleNightTime = "@1996-03-05 14:07:00";

// KSWEEP20 run in `dir` with `arguments`, `input` as its standard input,
// on libfaketime's `fakeTime`.
inline RunResult runKsweep(const TempDir &dir, const std::vector<std::string> &arguments, const std::string &input = "",
                           const std::string &fakeTime = sampleNightTime)
{
    RunOptions options;
    options.arguments = arguments;
    options.input = input;
    options.fakeTime = fakeTime;
    return runIn(dir.path(), ksweepPath(), options);
}

// The names of the areas main.dat shows abandoned that were not before.
inline std::set<std::string> freedInMainDat(const std::string &before, const std::string &after)
{
    std::set<std::string> freed;
    for (std::size_t at = 0; at + 66 <= after.size(); at += 66) {
        const std::string name = before.substr(at + 32, static_cast<unsigned char>(before[at + 31]));
        if (after.substr(at + 31, 11) == "\x0A"
                                         "Abandoned!" &&
            before.substr(at + 31, 11) != after.substr(at + 31, 11))
            freed.insert(name);
    }
    return freed;
}

} // namespace e2e
