#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/area_names.h"
#include "common/counted_text.h"
#include "common/program_end.h"
#include "common/record_layouts.h"
#include "common/records.h"
#include "platform/host.h"

namespace ksweep {

// The table's name column holds more than main.dat's field: the door's
// own column width, of which writing back stores what the field holds.
inline constexpr std::size_t areaNameColumn = 36;

// The in-memory image of main.dat and main2.dat, one row per area; the
// protection flags live in the MaintSettings record beside it.
struct AreaRow {
    common::CountedText<common::areaLayout.owner.capacity> owner;
    common::CountedText<areaNameColumn> name;
    std::int16_t msgCounter = 0;
    common::CountedText<common::areaDateLayout.created.capacity> created;

    bool isOffline() const;
    bool isAbandoned() const;
    // A slot never used.
    bool isVacant() const;
    // Shown by the settings screens: every area but those out of service
    // and slots never used.
    bool isListed() const { return !isOffline() && !isVacant(); }
    // In service and held by an owner: what the ageing rules look at.
    bool isHeld() const;
};

struct AreaTable {
    std::array<AreaRow, common::areaCount> rows;

    AreaRow &row(int area) { return rows.at(static_cast<std::size_t>(area - 1)); }
    const AreaRow &row(int area) const { return rows.at(static_cast<std::size_t>(area - 1)); }
};

inline constexpr const char *offlineName = "offline";
inline constexpr const char *abandonedName = "Abandoned!";
inline constexpr const char *noOwner = "none";

inline bool AreaRow::isOffline() const
{
    return name == offlineName;
}
inline bool AreaRow::isAbandoned() const
{
    return name == abandonedName;
}
inline bool AreaRow::isVacant() const
{
    return name == common::vacantMark;
}
inline bool AreaRow::isHeld() const
{
    return isListed() && !isAbandoned() && owner != noOwner;
}

// Reads main.dat, maint.dat and main2.dat, making the last two whole when
// they do not exist; a short one is read as it is, with a warning. Ends the
// program with status 1 when one of them can be neither opened nor made,
// or a read fails. A main.dat that is missing or would not open leaves
// every area offline; one that is there but would not open is given back,
// for the caller to decide what that makes of its run.
std::optional<platform::FileFailure> loadAreaTable(platform::Host &host, common::ProgramMessages &messages,
                                                   std::string_view today, AreaTable &table,
                                                   common::MaintSettings &settings);

// Writes row `area` as record area-1 of the existing main.dat; the other
// records are not touched. Status 1 when that does not reach the file.
void saveAreaRecord(platform::Host &host, const AreaTable &table, int area);
// The same, giving why the record did not reach the file (main.dat is then
// as it was), or nothing when it did.
std::optional<platform::FileFailure> writeAreaRecord(platform::Host &host, const AreaTable &table, int area);

// main.dat's record of `row`, as saveAreaRecord writes it.
std::string areaRecordOf(const AreaRow &row);

// Writes the settings as record 0 of maint.dat in place, or makes the file
// whole with them when it does not exist, so that a run stopped at any
// point leaves maint.dat as it was or as saved. Status 1 when that does
// not reach the file.
void saveSettings(platform::Host &host, const common::MaintSettings &settings);

} // namespace ksweep
