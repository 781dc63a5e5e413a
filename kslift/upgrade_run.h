#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/colours.h"
#include "platform/host.h"

namespace kslift {

// The whole state of one KSLIFT20 run. Every step reaches the host only
// through `host`, so a test can run a whole upgrade in-process; the
// refusals end the program through common::endProgram, always with 0.
//
// Each data file is written whole under a temporary name and renamed over
// the old one, so an interrupted run leaves every file either as it was or
// converted; the next run skips what is already converted. main.dat goes
// last: its new layout is what tells a later run that nothing is left.
class UpgradeRun {
public:
    explicit UpgradeRun(platform::Host &host) : host(host) {}

    // The program: the title screen, then runUpgrade.
    void run();
    void showTitleScreen();

    // Checks the directory, converts the files and writes the outcome on
    // row 8 of the progress screen. Ends the program for the refusals.
    void runUpgrade();

    // Each true when its file or files are in the 2.0 layout afterwards.
    bool convertUsers(platform::File &userFile);
    bool convertMessages();
    // Ends the program when main.dat cannot be opened again.
    bool convertAreas();

    platform::Host &host;

    std::string versionText = "v2.0";
    // The yellow rule under the progress screen's title.
    std::string ruleText = std::string(40, '\xC4');
    // user.dat's size in previous-layout records, taken when it is opened.
    std::int64_t userCount = 0;
    // Message records converted in this run, over all letters.
    std::int64_t messageTotal = 0;

private:
    enum class BaseOutcome { missing, converted, alreadyConverted, leftBehind };
    BaseOutcome convertMessageBase(int area);

    // The progress screen.
    void writeProgressHead();
    [[noreturn]] void refuseNotFound(std::string_view fileName);
    [[noreturn]] void refuseSecondRun();
    [[noreturn]] void refuseUserDiskError();
    void showUserCounter(std::int64_t count);
    void showMessageTotal();
    void writeOutcome(bool complete);

    // What row 6 shows at column 32; 0 while nothing is shown.
    std::int64_t shownTotal_ = 0;
};

namespace colour = common::colour;

} // namespace kslift
