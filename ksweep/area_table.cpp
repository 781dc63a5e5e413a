#include "ksweep/area_table.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "common/area_names.h"
#include "common/created_name.h"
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

// Writes `bytes` as record 0 of the maint.dat that `settingsFile` has open
// (`opened` false: it could not be opened), putting it back on a failure.
void writeSettings(common::DoorFileUpdate &settingsFile, bool opened, const std::string &bytes)
{
    if (!opened)
        common::endProgram(settingsFile.failure());
    settingsFile.writeRecord(0, bytes);
    if (!settingsFile.commit())
        common::endProgram(settingsFile.failure());
}

std::optional<platform::FileFailure> loadAreas(platform::Host &host, AreaTable &table)
{
    platform::Opened file = host.files.open(mainName, Creation::none);
    if (!file) {
        for (AreaRow &row : table.rows)
            row = AreaRow{{}, offlineName, 0, row.created};
        if (file.failure.error == ENOENT)
            return std::nullopt;
        return file.failure;
    }
    // Counted again: a file that slipped past the version guard (its open
    // failed then) must never be taken for sixteen areas.
    const std::int64_t count = common::recordCount(*file, common::AreaRecord::size);
    if (count < 0)
        common::endProgram(file->failure());
    if (count != common::areaCount)
        common::endProgram(1, std::string(programName) + ": cannot read main.dat: it no longer holds sixteen areas");
    for (int area = 1; area <= common::areaCount; ++area) {
        common::AreaRecord record;
        if (!common::readRecordAs(*file, area - 1, record))
            common::endProgram(file->failure());
        AreaRow &row = table.row(area);
        row.owner = record.owner;
        row.name.assign(record.name.view());
        row.msgCounter = record.msgCounter;
    }
    file->close();
    return std::nullopt;
}

// A settings file: the one that is there, or else one made whole with
// `bytes`, so that no run is ever shown it empty or part-written.
struct SettingsFile {
    bool made = false;
    std::unique_ptr<platform::File> file; // when it was there
    std::int64_t size = 0;
};

SettingsFile openOrMakeWhole(platform::Host &host, const char *name, const std::string &bytes)
{
    platform::Opened opened = host.files.open(name, Creation::none);
    // One that is there and would not open is the failure: never made over.
    if (!opened && opened.failure.error != ENOENT && platform::exists(host.files, name))
        common::endProgram(opened.failure);
    if (!opened) {
        const auto failure = host.files.createWhole(common::createdName(host.files, name), bytes);
        if (!failure)
            return {true, nullptr, static_cast<std::int64_t>(bytes.size())};
        if (failure->error != EEXIST)
            common::endProgram(*failure);
        // Another run made it meanwhile: that one is read, not ours written.
        opened = host.files.open(name, Creation::none);
        if (!opened)
            common::endProgram(opened.failure);
    }
    const std::int64_t size = opened->size();
    if (size < 0)
        common::endProgram(opened->failure());
    return {false, std::move(opened.file), size};
}

// A short file is still read, as the door reads it (it may come from a
// copy or another program), but the sysop is told.
void warnIfShort(common::ProgramMessages &messages, const char *name, std::int64_t size, std::size_t whole,
                 const char *missingMeans)
{
    if (size >= static_cast<std::int64_t>(whole))
        return;
    messages.warn(std::string(programName) + ": " + name + " holds " + std::to_string(size) + " bytes, not " +
                  std::to_string(whole) + ": " + missingMeans);
}

void loadSettings(platform::Host &host, common::ProgramMessages &messages, common::MaintSettings &settings)
{
    SettingsFile found = openOrMakeWhole(host, settingsName, common::MaintSettings{}.encode());
    if (found.made) {
        settings = common::MaintSettings{};
        return;
    }
    // A maint.dat cut short reads as zero bytes: every rule off, nothing
    // freed on a guess.
    warnIfShort(messages, settingsName, found.size, common::MaintSettings::size,
                "what is missing reads as 0, which switches its rule off and protects nothing");
    if (!common::readRecordAs(*found.file, 0, settings))
        common::endProgram(found.file->failure());
    found.file->close();
}

void loadDates(platform::Host &host, common::ProgramMessages &messages, std::string_view today, AreaTable &table)
{
    std::string made;
    for (int area = 1; area <= common::areaCount; ++area)
        made += common::AreaDateRecord{today}.encode();
    SettingsFile found = openOrMakeWhole(host, datesName, made);
    if (found.made) {
        for (AreaRow &row : table.rows)
            row.created = today;
        return;
    }
    // Records missing from a short main2.dat read as empty dates, which no
    // count accepts: such an area is never freed by its age.
    warnIfShort(messages, datesName, found.size, common::areaCount * common::AreaDateRecord::size,
                "the areas past its end have no creation date (\"Invalid Dates!!\")");
    for (int area = 1; area <= common::areaCount; ++area) {
        common::AreaDateRecord record;
        if (!common::readRecordAs(*found.file, area - 1, record))
            common::endProgram(found.file->failure());
        table.row(area).created = record.created;
    }
    found.file->close();
}

} // namespace

std::optional<platform::FileFailure> loadAreaTable(platform::Host &host, common::ProgramMessages &messages,
                                                   std::string_view today, AreaTable &table,
                                                   common::MaintSettings &settings)
{
    auto unopened = loadAreas(host, table);
    loadSettings(host, messages, settings);
    loadDates(host, messages, today, table);
    return unopened;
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
    const std::string bytes = settings.encode();
    common::DoorFileUpdate settingsFile(host.files, settingsName);
    if (settingsFile.openExisting()) {
        writeSettings(settingsFile, true, bytes);
        return;
    }
    // One that is there and would not open is the failure: never made over.
    if (settingsFile.failure().error != ENOENT && platform::exists(host.files, settingsName))
        common::endProgram(settingsFile.failure());
    // Gone since the load: made whole, as the night makes it, for a
    // maint.dat left empty by a kill would read as "every rule off".
    const auto failure = host.files.createWhole(common::createdName(host.files, settingsName), bytes);
    if (!failure)
        return;
    if (failure->error != EEXIST)
        common::endProgram(*failure);
    // Another run made it meanwhile: these answers go over it.
    common::DoorFileUpdate madeMeanwhile(host.files, settingsName);
    writeSettings(madeMeanwhile, madeMeanwhile.openExisting(), bytes);
}

} // namespace ksweep
