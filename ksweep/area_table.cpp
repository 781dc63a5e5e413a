#include "ksweep/area_table.h"

#include <memory>
#include <utility>

#include "common/program_end.h"
#include "common/record_io.h"

namespace ksweep {

namespace {

constexpr const char *mainName = "main.dat";
constexpr const char *datesName = "main2.dat";
constexpr const char *settingsName = "maint.dat";

// Writes the settings as record 0 of `file` (nullptr: it could be neither
// opened nor created).
void writeSettings(platform::Host &host, const common::MaintSettings &settings, std::unique_ptr<platform::File> file,
                   bool created)
{
    if (!file)
        common::endProgram(1);
    bool ok = common::writeRecord(*file, 0, settings.encode());
    ok = common::finishWritten(*file) && ok;
    if (!ok) {
        // A maint.dat left empty would read as "every rule off".
        if (created)
            host.files.remove(settingsName);
        common::endProgram(1);
    }
}

template <typename Record> Record readOrEnd(platform::File &file, std::int64_t index)
{
    Record record;
    if (!common::readRecordAs(file, index, record))
        common::endProgram(1);
    return record;
}

void loadAreas(platform::Host &host, AreaTable &table)
{
    auto file = host.files.openExisting(mainName);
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
        common::endProgram(1);
    if (count != 16)
        common::endProgram(1, "KSWEEP20: cannot read main.dat: it no longer holds sixteen areas");
    for (int area = 1; area <= 16; ++area) {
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
    auto file = host.files.openExisting(settingsName);
    if (!file) {
        // Defaults only into a maint.dat that does not exist: one that could
        // not be opened just now is never written over, even if it would
        // open at a second try.
        settings = common::MaintSettings{};
        platform::CriticalSection critical(host.signals);
        writeSettings(host, settings, host.files.createNew(settingsName), true);
        return;
    }
    // A maint.dat cut short reads as zero bytes: every rule off, nothing
    // freed on a guess.
    settings = readOrEnd<common::MaintSettings>(*file, 0);
    file->close();
}

void createDates(platform::Host &host, const common::CountedText<6> &today, AreaTable &table)
{
    platform::CriticalSection critical(host.signals);
    auto file = host.files.createNew(datesName);
    if (!file)
        common::endProgram(1);
    bool ok = true;
    for (int area = 1; area <= 16; ++area) {
        table.row(area).created = today;
        ok = ok && common::writeRecord(*file, area - 1, common::AreaDateRecord{today}.encode());
    }
    ok = common::finishWritten(*file) && ok;
    if (!ok) {
        // An empty main2.dat would give every area an invalid date.
        host.files.remove(datesName);
        common::endProgram(1);
    }
}

void loadDates(platform::Host &host, const common::CountedText<6> &today, AreaTable &table)
{
    auto file = host.files.openExisting(datesName);
    if (!file) {
        createDates(host, today, table);
        return;
    }
    // Records missing from a short main2.dat read as empty dates, which no
    // count accepts: such an area is never freed by its age.
    for (int area = 1; area <= 16; ++area)
        table.row(area).created = readOrEnd<common::AreaDateRecord>(*file, area - 1).created;
    file->close();
}

} // namespace

void loadAreaTable(platform::Host &host, const common::CountedText<6> &today, AreaTable &table,
                   common::MaintSettings &settings)
{
    loadAreas(host, table);
    loadSettings(host, settings);
    loadDates(host, today, table);
}

void saveAreaRecord(platform::Host &host, const AreaTable &table, int area)
{
    auto file = host.files.openExisting(mainName);
    if (!file)
        common::endProgram(1);
    const AreaRow &row = table.row(area);
    const common::AreaRecord record{row.owner, row.name.view(), row.msgCounter};
    bool ok = common::writeRecord(*file, area - 1, record.encode());
    ok = common::finishWritten(*file) && ok;
    if (!ok)
        common::endProgram(1);
}

void saveSettings(platform::Host &host, const common::MaintSettings &settings)
{
    platform::CriticalSection critical(host.signals);
    auto file = host.files.openExisting(settingsName);
    const bool created = !file;
    if (!file)
        file = host.files.createNew(settingsName);
    writeSettings(host, settings, std::move(file), created);
}

} // namespace ksweep
