#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/program_end.h"
#include "common/records.h"
#include "ksweep/area_report.h"
#include "ksweep/area_rules.h"
#include "ksweep/area_table.h"
#include "ksweep/removal_recovery.h"
#include "platform/host.h"

namespace ksweep {

// One KSWEEP20 run: the start-up, the version guard, the door loaded into
// the area table, and then one screen or the night. Every step reaches the
// host only through `host`, so a test can run it whole in-process; every
// way out ends the program through common::endProgram.
class MaintenanceRun {
public:
    // Whether the run's changes reach the door, or only a preview of it
    // (the dry run): what the run says it did is then what it would do.
    enum class Effect { real, preview };
    // Whether anyone reads the screen: with --json nobody does, and the
    // refusal's wait, which is there to read it by, is left out.
    enum class Screen { shown, unread };

    // Today is taken once, here, for the whole run. Warnings for standard
    // error go to `messages`.
    MaintenanceRun(platform::Host &host, common::ProgramMessages &messages, Effect effect = Effect::real,
                   Screen screen = Screen::shown);

    // The program for `firstArgument` (empty when there is none): a screen
    // or the night. Always ends the program.
    [[noreturn]] void runMaintenance(std::string_view firstArgument);

    // What a night did.
    struct Night {
        // The night's date, a CompactDate (MMDDYY).
        std::string today;
        // What it found left by a run that was stopped, and did about it.
        Recovery recovery;
        // What the area pass found of each area; nothing when the version
        // guard refused the door.
        std::optional<NightReport> areas;
        // The guard's refusal, for standard error.
        std::optional<std::string> refusal;
        // Why a night that ran to its end still failed (a main.dat or
        // user.dat there that would not open), for standard error.
        std::optional<std::string> failure;
    };
    // What a night does in a directory without main.dat: the door's night
    // creates maint.dat and main2.dat there, finds every area offline and
    // sweeps the busy flags; the monitored night (--report, as the timer
    // runs it) warns and stops, so that a share that did not mount, or a
    // wrong directory, is left as it was.
    enum class WithoutMainDat { asTheDoor, leaveAlone };
    // The night, from the recovery of a stopped run's removal to "Done...":
    // the area pass frees what is due and the busy flags are swept.
    Night runNight(WithoutMainDat withoutMainDat = WithoutMainDat::asTheDoor);

private:
    // What the version guard found of main.dat.
    struct Guard {
        // Not the 2.0 main.dat: screen, log line and wait done; the line for
        // standard error.
        std::optional<std::string> refusal;
        // Why main.dat could not be opened, when it could not.
        std::optional<platform::FileFailure> unopened;
    };
    Guard guardVersion();
    // The removal a stopped run left, finished or undone, and said so.
    Recovery recover();
    // `bytes`: main.dat's size.
    static std::string guardRefusal(std::int64_t bytes);
    // A main.dat or user.dat that is there but would not open: the run goes
    // on without it, as the door's did.
    struct Unopened {
        std::optional<platform::FileFailure> areas;
        std::optional<platform::FileFailure> users;
    };
    // What the door holds, once loaded.
    struct LoadedDoor {
        std::int64_t lastUserIndex = -1; // user.dat's record count minus 1
        AreaTable areas;
        common::MaintSettings settings;
        Unopened unopened;
    };
    // user.dat's count, then main.dat, maint.dat and main2.dat.
    LoadedDoor loadDoor();
    // `unopenedIsFailure`: the run ends for a main.dat that would not open,
    // and says so then. `consequence`: what a missing one means for the run.
    void warnAboutMainDat(const Guard &guard, bool unopenedIsFailure, std::string_view consequence);
    // The night's end for files that would not open: the first as the
    // reason, the other as a warning.
    std::optional<std::string> unopenedFailure(const Unopened &unopened);
    // `consequence`: what the date means for this run.
    void warnAboutToday(std::string_view consequence);
    // Names the areas in use of which a count gave no number, and why.
    void warnAboutUncountable(const NightReport &areas);
    // A door file there under two spellings (main.dat and MAIN.DAT): which
    // one the run uses.
    void warnAboutSpellings();

    void printBanner();
    // Frees what is due in `door`'s table, which the removals change.
    NightReport runAreaPass(LoadedDoor &door);
    // `examination`: how the pass met the area; only an examined one is
    // given to the rules.
    AreaReport checkArea(int area, Examination examination, LoadedDoor &door, AreaRules &rules);
    void sweepBusyFlags();

    platform::Host &host_;
    common::ProgramMessages &messages_;
    const Effect effect_;
    const Screen screen_;
    const std::string today_;
};

} // namespace ksweep
