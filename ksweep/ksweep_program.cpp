/*
 * Turns the command line into one kind of run and gives its exit status. runKsweepProgram sorts
 * the requests in a fixed order: setting the journal aside, a refused option, answers that need no
 * run, the dry run, the reported night, and last the plain run. Both reported kinds go through
 * runReportedNight, which gives the night a directory that lists its changes and collects the
 * findings in a NightOutcome for the text or JSON printer. Endings are raised with
 * common::endProgram inside a function handed to common::runProgram, whose result is the status.
 */
#include "ksweep/ksweep_program.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/long_option.h"
#include "common/preview_directory.h"
#include "common/program_end.h"
#include "common/recording_directory.h"
#include "ksweep/command_line.h"
#include "ksweep/journal_set_aside.h"
#include "ksweep/maintenance_run.h"
#include "ksweep/night_outcome.h"
#include "ksweep/night_report_json.h"
#include "ksweep/night_report_text.h"
#include "ksweep/program_name.h"
#include "ksweep/quiet_console.h"

namespace ksweep {

namespace {

// One element a line, handed to answerBeforeRun with the program's name and version. The text
// repeats facts that code elsewhere decides, such as file names, switches and exit statuses, so a
// change to one of those needs a change here.
constexpr const char *usageText[] = {
    "Usage: KSWEEP20 [/S | /C | /H | /?]",
    "       KSWEEP20 --dry-run | --report [--json]",
    "       KSWEEP20 --set-journal-aside",
    "       KSWEEP20 --help | --version",
    "",
    "Looks after the areas of the Kestle door whose directory is the current one.",
    "Without a switch (or with any other first argument that does not begin with",
    "\"-\", which it then points out on standard error) it runs the maintenance",
    "night: it frees every area whose last message, or whose owner's last call,",
    "lies more than the set number of days back, or that is older than the set",
    "maximum, then deletes the door's busy flags.",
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
    "  --report    run the night, then report the same of what it did",
    "  --json      with --dry-run or --report: the report alone, as one JSON",
    "              document on standard output, however the night ends (see",
    "              JSON in the manual page)",
    "  --set-journal-aside",
    "              show a ksweep.jnl that no longer matches the door and what",
    "              differs, then rename it to ksMMDDYY.jnl, so that the next",
    "              night goes on (see FILES in the manual page)",
    "  --directory DIR",
    "              the door's directory, instead of the current one; it goes",
    "              anywhere among the other arguments",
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
    "Run it on the board's clock: set back by KESTLE_CLOCK (-28y, -10227d or",
    "'@1996-03-05 04:30'), or unset for a board on today's clock. Days are",
    "counted within 1994 to 1999, or with KESTLE_YEARS=1994-2093 up to 2093 (00",
    "to 93 read as 2000 to 2093); see DATES and ENVIRONMENT in the manual page.",
    "",
    "Exit status:",
    "  0  done, the night or a screen",
    "  1  main.dat is the previous version's (run KSLIFT20 first) or damaged, a",
    "     file it needs could not be read, written or created, main.dat or",
    "     user.dat is there but would not open (the night still runs), /C ran out",
    "     of input, another run held the directory for 60 seconds, or root was",
    "     refused a directory others may write, or the clock lies over a year past",
    "     the door's newest date with the years opened; the reason is on standard",
    "     error",
    "  2  an unknown option (a first argument beginning with \"-\" that is not",
    "     listed here, -h included: nothing is read or changed), --json without",
    "     --dry-run or --report, a KESTLE_CLOCK that is none of its forms, or a",
    "     KESTLE_YEARS that is neither 1994-1999 nor 1994-2093",
    "",
    "See the manual page KSWEEP20(1).",
};

// Any argument that is no switch and no option starts the night, as it
// always has; a sysop who typed S or help for help has to learn that it ran.
void warnAboutNoSwitch(std::string_view firstArgument, common::ProgramMessages &messages)
{
    // An empty argument is the ordinary way to start the night and a real switch reads as another
    // mode, so neither is warned about.
    if (firstArgument.empty() || readCommandLine(firstArgument) != Mode::night)
        return;
    messages.warn(std::string(programName) + ": '" + std::string(firstArgument) +
                  "' is not a switch, so this run was the maintenance night (" + std::string(programName) +
                  " --help lists the switches)");
}

// The night over `files`, which is to give the file lists: its screen as
// always, then the report; with `json` the document alone, on every end
// of the run, refused or failed as well. A dry run's night only previews,
// and says what it would do. `refusal`: why it must not start at all, to
// end with `refusalStatus`.
template <typename Files>
int runReportedNight(platform::Host &host, common::ProgramMessages &messages, Files &files, bool dryRun, bool json,
                     std::string_view version, const std::optional<std::string> &refusal, int refusalStatus)
{
    // Read before the run starts; the handler below reads the clock again, so the JSON document
    // gets both ends of the run.
    const std::int64_t startedAt = host.clock.systemSeconds();
    QuietConsole quiet(host.console);
    // With `json` the night draws on `quiet`, which leaves host.console to the document alone;
    // otherwise screen and report share the real console.
    platform::Console &screen = json ? static_cast<platform::Console &>(quiet) : host.console;
    // The same host but for the console and the directory. The night has to work through `files`,
    // since changes made directly on host.files would be missing from the lists and, in a dry run,
    // would be real.
    platform::Host nightHost{screen, host.keyboard, host.clock, files, host.questions, host.signals, host.lock};
    NightOutcome outcome{dryRun, files.location(), false, {}, {}, std::nullopt, {}, {}};
    // Set before the run, so the outcome holds the window even when the night is refused.
    outcome.years = host.clock.yearWindow();
    // Installed before runProgram, so that a refusal also yields a document. The handler holds
    // this function's locals by reference while `messages` belongs to the caller, so it must not
    // be called once this function has returned.
    if (json)
        messages.atEnd = [&](const common::ProgramEnding &end) {
            // Fetched again here because a night that ends early never reaches the assignment
            // after runNight, though it may have changed files by then.
            outcome.files = files.changes();
            printNightReportJson(host.console, outcome,
                                 {end.status, end.reason, end.warnings, startedAt, host.clock.systemSeconds()},
                                 version);
        };
    // The refusal is raised inside the run instead of being returned beforehand, so it reaches the
    // JSON handler with its status and reason. It comes before MaintenanceRun is built, so a
    // refused night does no work.
    return common::runProgram(host, messages, [&] {
        if (refusal)
            common::endProgram(refusalStatus, std::string(programName) + ": " + *refusal);
        MaintenanceRun run(nightHost, messages, dryRun ? MaintenanceRun::Effect::preview : MaintenanceRun::Effect::real,
                           json ? MaintenanceRun::Screen::unread : MaintenanceRun::Screen::shown);
        const MaintenanceRun::Night night = run.runNight(dryRun ? MaintenanceRun::WithoutMainDat::asTheDoor
                                                                : MaintenanceRun::WithoutMainDat::leaveAlone);
        // Reached when runNight has returned. If the program ends inside it, these fields stay as
        // they were set up, and the JSON handler prints the outcome in that state.
        outcome.reported = true;
        outcome.today = night.today;
        outcome.recovery = night.recovery;
        outcome.areas = night.areas;
        outcome.files = files.changes();
        // With `json` the handler prints at the end of the run; a text report here would put other
        // output in front of the document.
        if (!json)
            printNightReport(host.console, outcome);
        // The same end as the night's, after the report.
        if (night.refusal)
            common::endProgram(1, *night.refusal);
        // Tested after `refusal`, so when both are set the refusal gives the reason. With neither,
        // the function simply returns and the run ends normally.
        if (night.failure)
            common::endProgram(1, *night.failure);
    });
}

} // namespace

int runKsweepProgram(platform::Host &host, std::span<const std::string> arguments, std::string_view version,
                     const std::optional<std::string> &refusal, const std::optional<platform::TakenIdentity> &identity,
                     const std::optional<std::string> &clockProblem, bool asRoot)
{
    // No arguments and an empty first argument look the same from here on. The view points into
    // `arguments`, which therefore has to outlive the run.
    const std::string_view firstArgument = arguments.empty() ? std::string_view() : std::string_view(arguments[0]);
    const common::LongOptions options = common::readLongOptions(arguments, programName);
    common::ProgramMessages messages{std::string(programName), {}, identity};
    messages.asRoot = asRoot;
    std::string asideRefusal;
    // Asked before options.refusal is looked at, so this request is answered whatever
    // readLongOptions made of the same arguments. A non-empty `asideRefusal` means that it was
    // asked for in a way that cannot be carried out.
    if (asksToSetJournalAside(arguments, asideRefusal))
        return common::runProgram(host, messages, [&] {
            if (!asideRefusal.empty())
                common::endProgram(common::usageStatus, std::string(programName) + ": " + asideRefusal + "; try '" +
                                                            std::string(programName) + " --help'");
            // The clock has to be valid here too, because the new file name carries today's date.
            if (clockProblem)
                common::endProgram(common::usageStatus, std::string(programName) + ": " + *clockProblem);
            if (refusal)
                common::endProgram(1, std::string(programName) + ": " + *refusal);
            setJournalAside(host, messages);
        });
    if (!options.refusal.empty())
        return common::runProgram(host, messages, [&] { common::endProgram(common::usageStatus, options.refusal); });
    const bool reported = options.option == common::LongOption::dryRun || options.option == common::LongOption::report;
    // The night's reports tell of a bad clock or a refusal themselves (--json).
    std::optional<std::string> cannotStart = refusal;
    // A clock problem takes the place of a directory refusal: with both present the run ends with
    // the usage status and the clock's reason, not with 1.
    int cannotStartStatus = 1;
    if (clockProblem) {
        cannotStart = *clockProblem;
        cannotStartStatus = common::usageStatus;
    }
    if (!reported) {
        // Gives a status when the request was answered without a run, and nothing when the run is
        // to go on. The clock is tested after it, so those answers still come when the clock
        // setting is bad.
        if (const auto status = common::answerBeforeRun(host, {programName, usageText, version}, options.option,
                                                        firstArgument, refusal))
            return *status;
        if (clockProblem)
            return common::runProgram(host, messages, [&] {
                common::endProgram(common::usageStatus, std::string(programName) + ": " + *clockProblem);
            });
    }
    if (options.option == common::LongOption::dryRun) {
        // Lives in this block until runReportedNight has returned, as the JSON handler still asks
        // it for the changes at the end of the run.
        common::PreviewDirectory preview(host.files, host.questions);
        return runReportedNight(host, messages, preview, true, options.json, version, cannotStart, cannotStartStatus);
    }
    if (options.option == common::LongOption::report) {
        // Wraps the real directory: unlike the dry run's, this night takes real effect, and its
        // changes are listed for the report.
        common::RecordingDirectory recorded(host.files);
        return runReportedNight(host, messages, recorded, false, options.json, version, cannotStart, cannotStartStatus);
    }
    // The reported nights have returned above, so just the plain run can warn, and it does so
    // before the night starts.
    warnAboutNoSwitch(firstArgument, messages);
    MaintenanceRun run(host, messages);
    return common::runProgram(host, messages, [&] { run.runMaintenance(firstArgument); });
}

int runKsweepProgram(platform::Host &host, std::string_view firstArgument, std::string_view version,
                     const std::optional<std::string> &refusal, const std::optional<platform::TakenIdentity> &identity)
{
    // An empty argument becomes an empty list, not a list of one empty text. Passing the vector
    // selects the overload above, where the clock problem and `asRoot` take their defaults: none
    // and false.
    std::vector<std::string> arguments;
    if (!firstArgument.empty())
        arguments.emplace_back(firstArgument);
    return runKsweepProgram(host, arguments, version, refusal, identity);
}

} // namespace ksweep
