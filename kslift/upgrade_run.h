#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/program_end.h"
#include "kslift/files_at_start.h"
#include "kslift/progress_screen.h"
#include "platform/host.h"

namespace kslift {

// One KSLIFT20 run. Every step reaches the host only through `host`, so a
// test can run a whole upgrade in-process; every end but a complete upgrade
// goes through common::endProgram: status 0 when there is nothing left to
// convert, otherwise status 1 with the reason of the file that was not.
//
// Each data file is written whole under a temporary name and renamed over
// the old one, so an interrupted run leaves every file either as it was or
// converted; the next run skips what is already converted. main.dat goes
// last: its new layout is what tells a later run that nothing is left.
class UpgradeRun {
public:
    explicit UpgradeRun(platform::Host &host) : host_(host), screen_(host) {}

    // The program: the title screen, then runUpgrade.
    // `messages` gathers the run's warnings for its end.
    void run(common::ProgramMessages &messages);

    // Checks the directory, converts the files and writes the outcome on
    // row 8 of the progress screen. Ends the program for the refusals.
    void runUpgrade(common::ProgramMessages &messages);

    // A base whose conversion failed, and why; `replaced` when it was
    // converted all the same, and only the directory's flush after its
    // rename failed: then only main.dat is left.
    struct Unconverted {
        std::string name;
        platform::FileFailure failure;
        bool replaced = false;
    };

private:
    // Each gives why its file was left in the previous layout; nothing when
    // it is in the 2.0 layout afterwards (or, a base, missing).
    // `userCount`: user.dat's size in previous-layout records.
    std::optional<platform::FileFailure> convertUsers(platform::File &userFile, std::int64_t userCount);
    // The bases left behind, in area order.
    std::vector<Unconverted> convertMessages();
    std::optional<platform::FileFailure> convertMessageBase(int area);
    bool isConverted(int area);
    // Deletes maint.dat and main2.dat and flushes the directory; gives why
    // not (a file not there is deleted).
    std::optional<platform::FileFailure> deleteSettingsFiles();
    // For a door found converted: deletes a settings file of the previous
    // layout's size that a stopped upgrade left, and says so.
    void finishSettingsDeletion(common::ProgramMessages &messages);
    // Ends the program when main.dat cannot be opened again.
    std::optional<platform::FileFailure> convertAreas();

    platform::Host &host_;
    ProgressScreen screen_;
    FilesAtStart atStart_;
    // Message records converted in this run, over all letters.
    std::int64_t messageTotal_ = 0;
};

} // namespace kslift
