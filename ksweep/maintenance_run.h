#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/colours.h"
#include "common/counted_text.h"
#include "common/program_end.h"
#include "common/records.h"
#include "ksweep/area_facts.h"
#include "ksweep/area_table.h"
#include "ksweep/owner_calls.h"
#include "platform/host.h"

namespace ksweep {

// The whole state of one KSWEEP20 run. Every step reaches the host only
// through `host`, so a test can run a whole night in-process; every way out
// ends the program through common::endProgram.
class MaintenanceRun {
public:
    explicit MaintenanceRun(platform::Host &host) : host(host) {}

    // The program: start-up, command line, guard, load, screens or the
    // night. `firstArgument` is empty when there is none. Always ends the
    // program.
    [[noreturn]] void runMaintenance(std::string_view firstArgument);

    // Clears the screen and prints the three-line header; leaves light blue.
    void printHeader();

    // The night.
    void runAreaPass();
    // In use and not protected: given to the rules.
    bool isEligible(int area) const;
    void sweepBusyFlags();

    // The ageing rules, on currentArea.
    void inactivityRule();
    void ageRule();
    std::int16_t ownerCallDays();
    void logInvalidDates();

    // Freeing currentArea.
    void removeArea();
    void postAreaNotice();

    // The screens; each ends the program.
    [[noreturn]] void showHelp();
    [[noreturn]] void showSettings();
    [[noreturn]] void configureSettings();

    // A short answer typed at the keyboard, with echo and backspace.
    std::string inputLine(std::int16_t maxLength);

    platform::Host &host;

    std::string versionText = "v2.0";
    common::CountedText<6> today;
    std::string commandSwitch;
    bool helpRequested = false;
    bool configureRequested = false;
    bool showRequested = false;
    // Record count of user.dat minus 1; -1 when it cannot be opened or is empty.
    std::int64_t lastUserIndex = -1;
    AreaTable areas;
    common::MaintSettings settings;
    int currentArea = 1;
    bool maxAgeReason = false;
    // The owners' last calls, from one pass over user.dat.
    OwnerCalls ownerCalls;

    // --- Reasons, warnings and the dry run's facts (command-line work) ---
    // Warnings for standard error, given to common::runProgram.
    common::ProgramMessages messages{"KSWEEP20", {}};
    // Noted by the pass and the rules as they run; read by the dry run.
    AreaFactsTable facts;
    bool areaPassRun = false;
    AreaFacts &currentFacts() { return facts.at(static_cast<std::size_t>(currentArea - 1)); }
    // Why the version guard could not open main.dat, when it could not.
    std::optional<platform::FileFailure> mainDatFailure;
    bool mainDatMissing = false;
    // The warnings of a run that loads the areas, and of a night.
    void warnAboutMainDat();
    void warnAboutToday();
    // --- end of reasons, warnings and facts ---

private:
    // The next key; ends the program when input has ended.
    int readKeyOrEnd();
};

namespace colour = common::colour;

} // namespace ksweep
