#include "ksweep/area_table.h"

#include <optional>

#include "common/area_names.h"
#include "common/door_file_update.h"
#include "common/program_end.h"
#include "common/record_io.h"
#include "ksweep/program_name.h"

namespace ksweep {

namespace {

constexpr const char *mainName = "main.dat";
constexpr const char *datesName = "main2.dat";
constexpr const char *settingsName = "maint.dat";

using Creation = platform::Directory::Creation;

// Writes the settings as record 0 of the file `settingsFile` has open
// (false: it could be neither opened nor created).
void writeSettings(const common::MaintSettings &settings, common::DoorFileUpdate &settingsFile, bool opened)
{
    if (!opened)
        common::endProgram(settingsFile.failure());
    // A maint.dat left empty would read as "every rule off": one made here
    // goes again when the write fails.
    settingsFile.writeRecord(0, settings.encode());
    if (!settingsFile.commit())
        common::endProgram(settingsFile.failure());
}

// Termination waits while a missing file is made and written, not while an
// existing one is only read.
class HeldWhileMade {
public:
    HeldWhileMade(platform::Host &host, const char *name)
    {
        if (!host.files.exists(name))
            held_.emplace(host.signals);
    }

private:
    std::optional<platform::CriticalSection> held_;
};

template <typename Record> Record readOrEnd(platform::File &file, std::int64_t index)
{
    Record record;
    if (!common::readRecordAs(file, index, record))
        common::endProgram(file.failure());
    return record;
}

void loadAreas(platform::Host &host, AreaTable &table)
{
    platform::Opened file = host.files.open(mainName, Creation::none);
    if (!file) {
        for (AreaRow &row : table.rows)
            row = AreaRow{{}, offlineName, 0, row.created};
        return;
    }
    // The version guard has counted main.dat through an open of its own; a
    // file that slipped past it (its open failed then, works now) is never
    // taken for sixteen areas, or a removal would write into the old layout.
    const std::int64_t count = common::recordCount(*file, common::AreaRecord::size);
    if (count < 0)
        common::endProgram(file->failure());
    if (count != common::areaCount)
        common::endProgram(1, std::string(programName) + ": cannot read main.dat: it no longer holds sixteen areas");
    for (int area = 1; area <= common::areaCount; ++area) {
        const auto record = readOrEnd<common::AreaRecord>(*file, area - 1);
        AreaRow &row = table.row(area);
        row.owner = record.owner;
        row.name.assign(record.name.view());
        row.msgCounter = record.msgCounter;
    }
    file->close();
}

void loadSettings(platform::Host &host, common::MaintSettings &settings)
{
    const HeldWhileMade critical(host, settingsName);
    common::DoorFileUpdate settingsFile(host.files, settingsName);
    if (!settingsFile.openOrCreate())
        common::endProgram(settingsFile.failure());
    if (settingsFile.created()) {
        // Defaults only into a maint.dat made just now: one that could not
        // be opened is never written over, even if it would open at a
        // second try; one that another run made meanwhile is read.
        settings = common::MaintSettings{};
        writeSettings(settings, settingsFile, true);
        return;
    }
    // A maint.dat cut short reads as zero bytes: every rule off, nothing
    // freed on a guess.
    settings = readOrEnd<common::MaintSettings>(settingsFile.file(), 0);
    settingsFile.rollBack(); // only read
}

void loadDates(platform::Host &host, std::string_view today, AreaTable &table)
{
    const HeldWhileMade critical(host, datesName);
    common::DoorFileUpdate dates(host.files, datesName);
    if (!dates.openOrCreate())
        common::endProgram(dates.failure());
    if (dates.created()) {
        for (int area = 1; area <= common::areaCount; ++area) {
            table.row(area).created = today;
            dates.writeRecord(area - 1, common::AreaDateRecord{today}.encode());
        }
        // An empty main2.dat would give every area an invalid date.
        if (!dates.commit())
            common::endProgram(dates.failure());
        return;
    }
    // Records missing from a short main2.dat read as empty dates, which no
    // count accepts: such an area is never freed by its age.
    for (int area = 1; area <= common::areaCount; ++area)
        table.row(area).created = readOrEnd<common::AreaDateRecord>(dates.file(), area - 1).created;
    dates.rollBack(); // only read
}

} // namespace

void loadAreaTable(platform::Host &host, std::string_view today, AreaTable &table, common::MaintSettings &settings)
{
    loadAreas(host, table);
    loadSettings(host, settings);
    loadDates(host, today, table);
}

std::string areaRecordOf(const AreaRow &row)
{
    return common::AreaRecord{row.owner, row.name.view(), row.msgCounter}.encode();
}

std::optional<platform::FileFailure> writeAreaRecord(platform::Host &host, const AreaTable &table, int area)
{
    common::DoorFileUpdate areaFile(host.files, mainName);
    if (!areaFile.openExisting())
        return areaFile.failure();
    areaFile.writeRecord(area - 1, areaRecordOf(table.row(area)));
    if (!areaFile.commit())
        return areaFile.failure();
    return std::nullopt;
}

void saveAreaRecord(platform::Host &host, const AreaTable &table, int area)
{
    if (const auto failure = writeAreaRecord(host, table, area))
        common::endProgram(*failure);
}

void saveSettings(platform::Host &host, const common::MaintSettings &settings)
{
    platform::CriticalSection critical(host.signals);
    common::DoorFileUpdate settingsFile(host.files, settingsName);
    writeSettings(settings, settingsFile, settingsFile.openOrCreate());
}

} // namespace ksweep
