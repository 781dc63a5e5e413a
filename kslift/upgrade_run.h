#pragma once

#include <cstdint>

#include "kslift/progress_screen.h"
#include "platform/host.h"

namespace kslift {

// One KSLIFT20 run. Every step reaches the host only through `host`, so a
// test can run a whole upgrade in-process; the refusals end the program
// through common::endProgram, always with 0.
//
// Each data file is written whole under a temporary name and renamed over
// the old one, so an interrupted run leaves every file either as it was or
// converted; the next run skips what is already converted. main.dat goes
// last: its new layout is what tells a later run that nothing is left.
class UpgradeRun {
public:
    explicit UpgradeRun(platform::Host &host) : host_(host), screen_(host) {}

    // The program: the title screen, then runUpgrade.
    void run();

    // Checks the directory, converts the files and writes the outcome on
    // row 8 of the progress screen. Ends the program for the refusals.
    void runUpgrade();

private:
    enum class BaseOutcome { missing, converted, alreadyConverted, leftBehind };

    // Each true when its file or files are in the 2.0 layout afterwards.
    // `userCount`: user.dat's size in previous-layout records.
    bool convertUsers(platform::File &userFile, std::int64_t userCount);
    bool convertMessages();
    BaseOutcome convertMessageBase(int area);
    // Ends the program when main.dat cannot be opened again.
    bool convertAreas();

    platform::Host &host_;
    ProgressScreen screen_;
    // Message records converted in this run, over all letters.
    std::int64_t messageTotal_ = 0;
};

} // namespace kslift
