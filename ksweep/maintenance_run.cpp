#include "ksweep/maintenance_run.h"

#include <optional>
#include <string>
#include <vector>

#include "common/area_names.h"
#include "common/directory_hold.h"
#include "common/log_file.h"
#include "common/program_end.h"
#include "common/record_io.h"
#include "ksweep/day_count.h"

namespace ksweep {

namespace {

constexpr std::size_t userRecordSize = common::UserRecord::size;
constexpr std::string_view programName = "KSWEEP20";

// Only "/" and the upper-cased second character decide; the rest of the
// argument, and any further argument, is ignored.
void readCommandLine(MaintenanceRun &run, std::string_view firstArgument)
{
    run.commandSwitch = firstArgument.substr(0, 2);
    if (run.commandSwitch.length() == 2 && run.commandSwitch[1] >= 'a' && run.commandSwitch[1] <= 'z')
        run.commandSwitch[1] = static_cast<char>(run.commandSwitch[1] - 'a' + 'A');
    if (run.commandSwitch == "/C")
        run.configureRequested = true;
    if (run.commandSwitch == "/S")
        run.showRequested = true;
    if (run.commandSwitch == "/H" || run.commandSwitch == "/?")
        run.helpRequested = true;
}

// A main.dat that does not hold sixteen 66-byte records is the previous
// version's: refuse to touch anything until the upgrade has run.
void guardVersion(MaintenanceRun &run)
{
    auto file = run.host.files.openExisting("main.dat");
    if (!file) {
        run.mainDatFailure = run.host.files.lastFailure();
        run.mainDatMissing = !run.host.files.exists("main.dat");
        return;
    }
    const std::int64_t count = common::recordCount(*file, common::AreaRecord::size);
    file->close();
    if (count < 0)
        common::endProgram(1);
    if (count == common::areaCount)
        return;

    platform::Console &console = run.host.console;
    run.printHeader();
    console.write("You must run KSLIFT20.EXE before using KSWEEP20.EXE or Kestle V2.0...");
    console.lineEnd();
    console.lineEnd();
    if (!common::appendLogLine(run.host.files, "Run KSLIFT20.EXE before using KSWEEP20.EXE or Kestle V2.0!"))
        common::endProgram(1);
    // Fixed by the door: the message stays 5 s, and the refusal ends with
    // status 0, as every ordinary path does.
    platform::wait(run.host, 5000);
    common::endProgram(0);
}

void countUsers(MaintenanceRun &run)
{
    auto file = run.host.files.openExisting("user.dat");
    if (!file)
        return;
    const std::int64_t count = common::recordCount(*file, userRecordSize);
    file->close();
    if (count < 0)
        common::endProgram(1);
    run.lastUserIndex = count - 1;
}

void printBanner(MaintenanceRun &run)
{
    platform::Console &console = run.host.console;
    console.clearScreen();
    console.setColour(colour::lightRed);
    console.write("Kestle Maintenance Utility ");
    console.write(run.versionText);
    console.lineEnd();
    console.write("Nightly area upkeep for the Kestle door");
    console.lineEnd();
    console.lineEnd();
    console.setColour(colour::lightBlue);
}

// Why the pass gives an area to the rules or not, in the order of the
// eligibility test.
AreaFacts::Examination examinationOf(const MaintenanceRun &run, int area)
{
    using Examination = AreaFacts::Examination;
    const AreaRow &row = run.areas.row(area);
    if (row.name == offlineName)
        return Examination::offline;
    if (row.name == common::vacantMark)
        return Examination::vacant;
    if (row.name == abandonedName)
        return Examination::abandoned;
    if (row.owner == noOwner)
        return Examination::noOwner;
    if (run.settings.exempt.at(static_cast<std::size_t>(area - 1)) != 0)
        return Examination::isProtected;
    if (run.settings.inactiveDays <= 0 && run.settings.maxDays <= 0)
        return Examination::rulesOff;
    return Examination::examined;
}

void noteArea(MaintenanceRun &run, int area)
{
    const AreaRow &row = run.areas.row(area);
    AreaFacts &facts = run.currentFacts();
    facts.name = row.name.str();
    facts.owner = row.owner.str();
    facts.created = row.created.str();
    facts.examination = examinationOf(run, area);
}

} // namespace

void MaintenanceRun::runMaintenance(std::string_view firstArgument)
{
    host.signals.switchOffBreak();
    today = todayCompactDate(host.clock);

    readCommandLine(*this, firstArgument);
    // One run at a time: the night holds the directory from before its
    // first file to its end, so that two nights never free an area twice.
    // /C holds it only while it loads and while it saves, never while it
    // waits for the sysop's keys; /S and /H only read.
    std::optional<common::DirectoryHold> night;
    if (!helpRequested && !configureRequested && !showRequested)
        night.emplace(host, programName);
    guardVersion(*this);
    // The help reads nothing and creates nothing.
    if (helpRequested)
        showHelp();
    warnAboutMainDat();

    {
        std::optional<common::DirectoryHold> load;
        if (configureRequested)
            load.emplace(host, programName);
        countUsers(*this);
        loadAreaTable(host, today, areas, settings);
    }
    if (configureRequested)
        configureSettings();
    if (showRequested)
        showSettings();

    warnAboutToday();
    printBanner(*this);
    runAreaPass();
    sweepBusyFlags();
    host.console.write("Done...");
    host.console.lineEnd();
    host.console.lineEnd();
    common::endProgram(0);
}

bool MaintenanceRun::isEligible(int area) const
{
    return areas.row(area).isHeld() && settings.exempt.at(static_cast<std::size_t>(area - 1)) == 0;
}

void MaintenanceRun::runAreaPass()
{
    areaPassRun = true;
    for (int area = 1; area <= common::areaCount; ++area) {
        currentArea = area;
        noteArea(*this, area);
        if (!isEligible(area))
            continue;
        if (settings.inactiveDays > 0)
            inactivityRule();
        // Read again: the inactivity rule may just have freed the area.
        const AreaRow &row = areas.row(area);
        if (settings.maxDays > 0 && !row.isOffline() && !row.isAbandoned())
            ageRule();
    }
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
    host.files.removeEach(flags);
}

} // namespace ksweep
