#include "ksweep/maintenance_run.h"

#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "common/area_names.h"
#include "common/colours.h"
#include "common/directory_hold.h"
#include "common/door_version.h"
#include "common/log_file.h"
#include "common/previous_records.h"
#include "common/program_end.h"
#include "common/record_io.h"
#include "ksweep/area_removal.h"
#include "ksweep/busy_flag_sweep.h"
#include "ksweep/clock_guard.h"
#include "ksweep/command_line.h"
#include "ksweep/configure_settings.h"
#include "ksweep/day_count.h"
#include "ksweep/owner_calls.h"
#include "ksweep/program_name.h"
#include "ksweep/removal_recovery.h"
#include "ksweep/settings_screens.h"
#include "platform/cp437.h"

namespace ksweep {

namespace colour = common::colour;
using Creation = platform::Directory::Creation;

namespace {

// Whether the pass gives the area to the rules, and if not why, in the
// order of the door's eligibility test.
Examination examinationOf(const AreaRow &row, bool isProtected, const common::MaintSettings &settings)
{
    if (row.isOffline())
        return Examination::offline;
    if (row.isVacant())
        return Examination::vacant;
    if (row.isAbandoned())
        return Examination::abandoned;
    if (row.owner == noOwner)
        return Examination::noOwner;
    if (isProtected)
        return Examination::isProtected;
    if (settings.inactiveDays <= 0 && settings.maxDays <= 0)
        return Examination::rulesOff;
    return Examination::examined;
}

} // namespace

MaintenanceRun::MaintenanceRun(platform::Host &host, common::ProgramMessages &messages, Effect effect, Screen screen)
    : host_(host), messages_(messages), effect_(effect), screen_(screen), today_(todayCompactDate(host.clock))
{
}

Recovery MaintenanceRun::recover()
{
    Recovery recovery = recoverRemoval(host_);
    if (recovery.outcome != RemovalOutcome::none)
        messages_.warn(std::string(programName) + ": " +
                       platform::cp437ToUtf8(recoveryText(recovery, effect_ == Effect::real)));
    return recovery;
}

void MaintenanceRun::runMaintenance(std::string_view firstArgument)
{
    const Mode mode = readCommandLine(firstArgument);
    if (mode == Mode::night) {
        const Night night = runNight();
        if (night.refusal)
            common::endProgram(1, *night.refusal);
        if (night.failure)
            common::endProgram(1, *night.failure);
        common::endProgram(0);
    }
    host_.signals.switchOffBreak();
    const Guard guard = guardVersion();
    if (guard.refusal)
        common::endProgram(1, *guard.refusal);
    // The help reads nothing and creates nothing.
    if (mode == Mode::help) {
        showHelp(host_.console);
        common::endProgram(0);
    }
    // A screen shows what it could load; the sysop reads the warning there.
    warnAboutMainDat(guard, false, "every area reads offline");
    warnAboutSpellings();
    // Both create main2.dat when it is missing, every area dated today; one
    // that is there is not rewritten, and today matters to neither screen.
    if (!platform::exists(host_.files, "main2.dat"))
        warnAboutToday("creation dates written now (a new main2.dat) can never be counted");
    if (const auto wrongClock = clockNotTheBoards(host_, today_))
        messages_.warn(std::string(programName) + ": " + *wrongClock + "; a night on this clock would examine nothing");
    if (mode == Mode::show) {
        warnAboutPendingRemoval(host_, messages_);
        const LoadedDoor door = loadDoor();
        showSettings(host_.console, door.areas, door.settings);
        common::endProgram(0);
    }
    // /C holds the directory only while it loads and while it saves, never
    // while it waits for the sysop's keys.
    const LoadedDoor door = [&] {
        const common::DirectoryHold load(host_, messages_);
        recover();
        return loadDoor();
    }();
    const common::MaintSettings answered = configureSettings(host_.console, host_.keyboard, door.areas, door.settings);
    {
        const common::DirectoryHold save(host_, messages_);
        saveSettings(host_, answered);
    }
    common::endProgram(0);
}

MaintenanceRun::Night MaintenanceRun::runNight(WithoutMainDat withoutMainDat)
{
    host_.signals.switchOffBreak();
    // One run at a time: the night holds the directory from before its
    // first file to its end, so that two nights never free an area twice.
    const common::DirectoryHold hold(host_, messages_);
    Night night;
    night.today = today_;
    // Before anything is changed, a stopped run's removal included: on a
    // clock that is not the board's the night has nothing to go by.
    if (const auto wrongClock = clockNotTheBoards(host_, today_)) {
        night.refusal = std::string(programName) + ": " + *wrongClock + "; nothing was examined";
        return night;
    }
    night.recovery = recover();
    const Guard guard = guardVersion();
    if (guard.refusal) {
        night.refusal = guard.refusal;
        return night;
    }
    // The unit's night, and any night that works as root, leave a directory
    // with no main.dat as they found it: a share that did not mount, a wrong
    // cd, or a path that led root elsewhere is no door to make files in.
    const bool leftAlone = (withoutMainDat == WithoutMainDat::leaveAlone || messages_.asRoot) && guard.unopened &&
                           guard.unopened->error == ENOENT;
    warnAboutMainDat(guard, true, leftAlone ? "nothing was created or deleted here" : "every area reads offline");
    if (leftAlone)
        return night;
    warnAboutSpellings();
    LoadedDoor door = loadDoor();
    warnAboutToday("no area is freed by the rules");
    printBanner();
    night.areas = runAreaPass(door);
    warnAboutUncountable(*night.areas);
    sweepBusyFlags();
    host_.console.write("Done...");
    host_.console.lineEnd();
    host_.console.lineEnd();
    // A night that could not look at the areas, or at their owners' calls,
    // is no success to a timer or a script, though it ran as the door's.
    night.failure = unopenedFailure(door.unopened);
    return night;
}

// A main.dat that does not hold sixteen 66-byte records is the previous
// version's: refuse to touch anything until the upgrade has run.
MaintenanceRun::Guard MaintenanceRun::guardVersion()
{
    platform::Opened file = host_.files.open("main.dat", Creation::none);
    if (!file)
        return {std::nullopt, file.failure};
    const std::int64_t bytes = common::recordCount(*file, 1);
    if (bytes < 0)
        common::endProgram(file->failure());
    file->close();
    if (bytes / static_cast<std::int64_t>(common::AreaRecord::size) == common::areaCount)
        return {};

    platform::Console &console = host_.console;
    printHeader(console);
    console.write("You must run KSLIFT20.EXE before using KSWEEP20.EXE or Kestle V2.0...");
    console.lineEnd();
    console.lineEnd();
    if (const auto failure =
            common::appendLogLine(host_.files, "Run KSLIFT20.EXE before using KSWEEP20.EXE or Kestle V2.0!"))
        common::endProgram(*failure);
    // Fixed by the door: the message stays 5 s, on a screen someone reads.
    if (screen_ == Screen::shown)
        platform::wait(host_, 5000);
    return {guardRefusal(bytes), std::nullopt};
}

// The refusal ends with status 1: a night that did not run is no success
// to a timer or a script.
std::string MaintenanceRun::guardRefusal(std::int64_t bytes)
{
    const std::string program(programName);
    const std::int64_t previousRecords = bytes / static_cast<std::int64_t>(common::AreaRecordV1::size);
    if (previousRecords == common::previousAreaCount)
        return program + ": main.dat is in the previous version's layout (" + std::to_string(previousRecords) +
               " records of " + std::to_string(common::AreaRecordV1::size) + " bytes); run KSLIFT20 first";
    return program + ": main.dat holds " + std::to_string(bytes) + " bytes, neither the 2.0 layout (" +
           std::to_string(common::areaCount) + " records of " + std::to_string(common::AreaRecord::size) +
           " bytes) nor the previous one (" + std::to_string(common::previousAreaCount) + " of " +
           std::to_string(common::AreaRecordV1::size) + "); nothing done: restore main.dat from a copy";
}

MaintenanceRun::LoadedDoor MaintenanceRun::loadDoor()
{
    LoadedDoor door;
    if (platform::Opened users = host_.files.open("user.dat", Creation::none)) {
        const std::int64_t count = common::recordCount(*users, common::UserRecord::size);
        if (count < 0)
            common::endProgram(users->failure());
        users->close();
        door.lastUserIndex = count - 1;
    } else if (users.failure.error != ENOENT) {
        door.unopened.users = users.failure;
    }
    door.unopened.areas = loadAreaTable(host_, messages_, today_, door.areas, door.settings);
    return door;
}

std::optional<std::string> MaintenanceRun::unopenedFailure(const Unopened &unopened)
{
    const std::string program(programName);
    std::optional<std::string> reason;
    if (unopened.areas)
        reason = common::openFailureLine(program, *unopened.areas, messages_.identity) +
                 "; every area read as offline and none was examined";
    if (unopened.users) {
        const std::string line = common::openFailureLine(program, *unopened.users, messages_.identity) +
                                 "; no owner's last call was looked at";
        if (reason)
            messages_.warn(line);
        else
            reason = line;
    }
    return reason;
}

// A night started in the wrong directory (a crontab line without cd) would
// otherwise print "Done..." and leave fresh settings files behind there.
void MaintenanceRun::warnAboutMainDat(const Guard &guard, bool unopenedIsFailure, std::string_view consequence)
{
    if (!guard.unopened)
        return;
    const std::string program(programName);
    if (guard.unopened->error == ENOENT)
        messages_.warn(program + ": no main.dat in " + host_.files.location() + ": not a door directory? (" +
                       std::string(consequence) + ")");
    else if (!unopenedIsFailure)
        messages_.warn(common::openFailureLine(program, *guard.unopened, messages_.identity) +
                       " (every area reads offline)");
}

void MaintenanceRun::warnAboutSpellings()
{
    // One listing for all five.
    const std::vector<std::string> names = {"main.dat", "main2.dat", "maint.dat", "user.dat", "log.txt"};
    const std::vector<std::vector<std::string>> spellingsOfEach = host_.files.spellingsOf(names);
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::string &name = names[n];
        const std::vector<std::string> &spellings = spellingsOfEach.at(n);
        if (spellings.size() < 2)
            continue;
        const auto used = host_.files.entriesOf({name}).at(0);
        std::string all;
        for (std::size_t i = 0; i < spellings.size(); ++i)
            all += (i == 0 ? "" : i + 1 == spellings.size() ? " and " : ", ") + spellings[i];
        messages_.warn(std::string(programName) + ": " + name + " is here under " + std::to_string(spellings.size()) +
                       " names, " + all + "; this run uses " + (used ? used->name : name) +
                       " and never reads or writes the others");
    }
}

// Day counting knows only the years of its window, so on any other date no
// count is valid and the sysop is told what that means for the run.
void MaintenanceRun::warnAboutToday(std::string_view consequence)
{
    const platform::YearWindow window = host_.clock.yearWindow();
    const int year = host_.clock.now().year;
    if (year >= window.first && year <= window.last)
        return;
    // Unset, the board's clock is the likely thing missing; in the door's
    // window, so is the opened one.
    std::string suggestion = host_.clock.isSet() ? "" : "; set the board's clock, e.g. KESTLE_CLOCK=-28y";
    if (!window.isOpened())
        suggestion +=
            std::string(suggestion.empty() ? "; " : ", or ") + "open the years to 2093 with KESTLE_YEARS=1994-2093";
    messages_.warn(std::string(programName) + ": today (" + todaySlashDate(host_.clock) + ") lies outside " +
                   window.text() + ", where no day can be counted: " + std::string(consequence) + suggestion +
                   "; see KSWEEP20(1), DATES");
}

// An area kept only because a date of it could not be counted is kept for
// as long as the date stays so: a monitor has to hear of it.
void MaintenanceRun::warnAboutUncountable(const NightReport &areas)
{
    const platform::YearWindow window = host_.clock.yearWindow();
    std::string listed;
    int count = 0;
    for (std::size_t index = 0; index < areas.size(); ++index) {
        const AreaReport &area = areas[index];
        const auto date = area.uncountableDate();
        if (!date)
            continue;
        ++count;
        listed += std::string(listed.empty() ? "" : "; ") + common::areaLetter(static_cast<int>(index) + 1) + " " +
                  platform::cp437ToUtf8(area.name) + ": " + uncountableText(*date, today_, window);
    }
    if (count == 0)
        return;
    messages_.warn(std::string(programName) + ": " + std::to_string(count) + (count == 1 ? " area" : " areas") +
                   " kept as a date could not be counted (\"Invalid Dates!!\"): " + listed +
                   "; see KSWEEP20(1), DATES");
}

void MaintenanceRun::printBanner()
{
    platform::Console &console = host_.console;
    console.clearScreen();
    console.setColour(colour::lightRed);
    console.write("Kestle Maintenance Utility ");
    console.write(common::doorVersionText);
    console.lineEnd();
    console.write("Nightly area upkeep for the Kestle door");
    console.lineEnd();
    console.lineEnd();
    console.setColour(colour::lightBlue);
}

NightReport MaintenanceRun::runAreaPass(LoadedDoor &door)
{
    std::array<Examination, common::areaCount> examinations;
    std::vector<OwnerName> owners;
    for (int area = 1; area <= common::areaCount; ++area) {
        const AreaRow &row = door.areas.row(area);
        const bool isProtected = door.settings.exempt.at(static_cast<std::size_t>(area - 1)) != 0;
        const Examination examination = examinationOf(row, isProtected, door.settings);
        examinations.at(static_cast<std::size_t>(area - 1)) = examination;
        if (examination == Examination::examined)
            owners.push_back(row.owner);
    }
    OwnerCalls ownerCalls(std::move(owners));
    AreaRules rules(host_, today_, door.lastUserIndex, ownerCalls);

    NightReport report;
    for (int area = 1; area <= common::areaCount; ++area)
        report.at(static_cast<std::size_t>(area - 1)) =
            checkArea(area, examinations.at(static_cast<std::size_t>(area - 1)), door, rules);
    return report;
}

AreaReport MaintenanceRun::checkArea(int area, Examination examination, LoadedDoor &door, AreaRules &rules)
{
    // A copy: the removal changes the table's row.
    const AreaRow row = door.areas.row(area);
    const common::MaintSettings &settings = door.settings;
    AreaReport report;
    report.name = row.name.str();
    report.owner = row.owner.str();
    report.created = row.created.str();
    report.examination = examination;
    if (examination != Examination::examined)
        return report;

    // The first rule that fires frees the area, and its check ends there.
    const auto freed = [&](RemovalReason reason, Verdict verdict) {
        if (removeArea(host_, door.areas, area, reason, messages_))
            report.verdict = verdict;
        return report;
    };
    if (settings.inactiveDays > 0) {
        report.inactivity = rules.inactivityRule(area, row, settings.inactiveDays);
        if (report.inactivity->fires)
            return freed(RemovalReason::inactivity, Verdict::freedForInactivity);
    }
    if (settings.maxDays > 0) {
        report.age = rules.ageRule(area, row, settings.maxDays);
        if (report.age->fires)
            return freed(RemovalReason::maximumAge, Verdict::freedAtMaximumAge);
    }
    return report;
}

void MaintenanceRun::sweepBusyFlags()
{
    // Missing flags are the usual case; no outcome is looked at. Fixed by
    // the door: node.1 to node.255, every number whatever the board's nodes.
    std::vector<std::string> flags;
    for (int node = 1; node <= 255; ++node)
        flags.push_back("node." + std::to_string(node));
    for (int area = 1; area <= common::areaCount; ++area)
        flags.push_back(common::areaBusyFlagName(area));
    for (const char *name : {"main.bsy", "user.bsy", "ac.bsy", "limit.bsy", "bulletin.bsy", "port.bsy"})
        flags.emplace_back(name);
    removeEach(host_.files, flags);
}

} // namespace ksweep
