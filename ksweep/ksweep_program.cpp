#include "ksweep/ksweep_program.h"

#include <string>

#include "common/long_option.h"
#include "common/preview_directory.h"
#include "common/program_end.h"
#include "ksweep/command_line.h"
#include "ksweep/dry_run_report.h"
#include "ksweep/maintenance_run.h"
#include "ksweep/program_name.h"

namespace ksweep {

namespace {

constexpr const char *usageText[] = {
    "Usage: KSWEEP20 [/S | /C | /H | /?]",
    "       KSWEEP20 --dry-run | --help | --version",
    "",
    "Looks after the areas of the Kestle door whose directory is the current one.",
    "Without a switch (or with any first argument not listed here, which it then",
    "points out on standard error) it runs the maintenance night: it frees every",
    "area whose last message, or whose owner's last call, lies more than the set",
    "number of days back, or that is older than the set maximum, then deletes",
    "the door's busy flags.",
    "",
    "Switches (the letter in either case):",
    "  /S          show the areas and the settings",
    "  /C          ask for the two day limits and which areas are protected",
    "  /H, /?      show the short usage screen",
    "",
    "Long options:",
    "  --dry-run   run the night without changing any file: the same screen,",
    "              then what it found for each area and the files it would",
    "              change, create and delete",
    "  --help      show this text",
    "  --version   show the program's name and version",
    "",
    "Files (in the current directory, names in any letter case):",
    "  main.dat, main2.dat, maint.dat   the areas, their creation dates, settings",
    "  user.dat                         the users' last calls (never written)",
    "  msga.dat ... msgp.dat            message bases (a freed area gets a notice)",
    "  log.txt                          removals and dates that cannot be counted",
    "  privatea.dat ... privatep.dat    a freed area's private file, deleted",
    "  node.1 ... node.255, a.bsy ... p.bsy, main.bsy, user.bsy, ac.bsy, limit.bsy,",
    "  bulletin.bsy, port.bsy           the busy flags, deleted every night",
    "",
    "Days are counted only within 1994 to 1999: run it on the board's shifted",
    "clock (see DATES in the manual page).",
    "",
    "Exit status:",
    "  0  done, the night or a screen",
    "  1  main.dat is the previous version's (run KSLIFT20 first) or damaged, a",
    "     file it needs could not be read, written or created, /C ran out of",
    "     input, another run held the directory for 60 seconds, or root was",
    "     refused a directory others may write; the reason is on standard error",
    "  2  an unknown long option",
    "",
    "See the manual page KSWEEP20(1).",
};

// Any argument that is no switch starts the night, as it always has; a
// sysop who typed -h or S for help has to learn that it ran.
void warnAboutNoSwitch(std::string_view firstArgument, common::ProgramMessages &messages)
{
    if (firstArgument.empty() || readCommandLine(firstArgument) != Mode::night)
        return;
    messages.warn(std::string(programName) + ": '" + std::string(firstArgument) +
                  "' is not a switch, so this run was the maintenance night (" + std::string(programName) +
                  " --help lists the switches)");
}

// The night over a directory that keeps every change in memory, then the
// report of what it found and would have changed.
int runDryRun(platform::Host &host, common::ProgramMessages &messages)
{
    common::PreviewDirectory preview(host.files, host.probe);
    platform::Host previewHost{host.console, host.keyboard, host.clock, preview, preview, host.signals, host.lock};
    MaintenanceRun run(previewHost, messages, MaintenanceRun::Effect::preview);
    return common::runProgram(previewHost, messages, [&] {
        const MaintenanceRun::Night night = run.runNight();
        printDryRunReport(host.console, preview.location(), night.recovery, night.areas, preview.changes());
        // The same end as the night's, after the report.
        if (night.refusal)
            common::endProgram(1, *night.refusal);
    });
}

} // namespace

int runKsweepProgram(platform::Host &host, std::string_view firstArgument, std::string_view version,
                     const std::optional<std::string> &refusal, const std::optional<platform::TakenIdentity> &identity)
{
    const common::LongOption option = common::readLongOption(firstArgument, true);
    if (const auto status =
            common::answerBeforeRun(host, {programName, usageText, version}, option, firstArgument, refusal))
        return *status;
    common::ProgramMessages messages{std::string(programName), {}, identity};
    if (option == common::LongOption::dryRun)
        return runDryRun(host, messages);
    warnAboutNoSwitch(firstArgument, messages);
    MaintenanceRun run(host, messages);
    return common::runProgram(host, messages, [&] { run.runMaintenance(firstArgument); });
}

} // namespace ksweep
