/*
 * Compares tonight's date with the newest date found in the door's own files and returns a warning
 * text when the gap is too wide. The table is read first, then the message bases of the areas in
 * use, and creation dates are consulted only if no base gave a usable date. Files are opened
 * without creating or writing. Whatever cannot be read or counted is passed over, so a failure
 * here yields no warning instead of ending the program.
 */
#include "ksweep/clock_guard.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/area_names.h"
#include "common/message_ends.h"
#include "common/record_io.h"
#include "common/records.h"
#include "ksweep/area_rules.h"
#include "ksweep/area_table.h"
#include "ksweep/day_count.h"

namespace ksweep {

namespace {

using Creation = platform::Directory::Creation;
using Writes = platform::Directory::Writes;

// The areas whose dates the board keeps: not out of service, never used,
// freed or ownerless.
bool inUse(const AreaRow &row)
{
    // The same conditions as AreaRow::isHeld(), so the dates weighed here come from the areas the
    // ageing rules look at.
    return !row.isOffline() && !row.isVacant() && !row.isAbandoned() && row.owner != noOwner;
}

// main.dat's sixteen rows and main2.dat's dates, read only; nothing when
// main.dat is not the 2.0 one, which the version guard and the load meet.
std::optional<AreaTable> readTable(platform::Directory &files)
{
    // Each file in one read: the guard is the one thing the opened years
    // add to every night.
    platform::Opened areas = files.open("main.dat", Creation::none, Writes::never);
    constexpr std::size_t areaBytes = common::areaCount * common::AreaRecord::size;
    // A failed count is negative and so also differs from areaCount, which covers both a read
    // error and a wrong size.
    if (!areas || common::recordCount(*areas, common::AreaRecord::size) != common::areaCount)
        return std::nullopt;
    std::string bytes(areaBytes, '\0');
    if (areas->readAt(0, bytes.data(), bytes.size()) != static_cast<std::int64_t>(bytes.size()))
        return std::nullopt;
    // Only owner, name and created are filled in; msgCounter stays 0, so this table must not be
    // written back to main.dat.
    AreaTable table;
    for (int area = 1; area <= common::areaCount; ++area) {
        const auto record = common::AreaRecord::decode(
            std::string_view(bytes).substr((area - 1) * common::AreaRecord::size, common::AreaRecord::size));
        table.row(area).owner = record.owner;
        table.row(area).name.assign(record.name.view());
    }
    if (platform::Opened dates = files.open("main2.dat", Creation::none, Writes::never)) {
        const std::int64_t held = dates->size();
        const std::size_t wanted = common::areaCount * common::AreaDateRecord::size;
        // Capped at the sixteen records wanted; a failed size, being negative, becomes an empty
        // buffer, and every creation date then stays empty.
        std::string dateBytes(held > 0 ? std::min<std::size_t>(static_cast<std::size_t>(held), wanted) : 0, '\0');
        const std::int64_t got = dateBytes.empty() ? 0 : dates->readAt(0, dateBytes.data(), dateBytes.size());
        if (got == static_cast<std::int64_t>(dateBytes.size()))
            for (int area = 1; area <= common::areaCount; ++area) {
                const std::size_t at = (area - 1) * common::AreaDateRecord::size;
                // A partial record at the end is dropped: with ten whole records and part of
                // another, areas 11 to 16 keep empty dates.
                if (at + common::AreaDateRecord::size > dateBytes.size())
                    break;
                table.row(area).created =
                    common::AreaDateRecord::decode(std::string_view(dateBytes).substr(at, common::AreaDateRecord::size))
                        .created;
            }
    }
    return table;
}

// The date of the area's last message, when its base has one.
std::optional<std::string> lastMessageDate(platform::Directory &files, int area, const AreaRow &row)
{
    platform::Opened base = files.open(common::messageBaseName(area), Creation::none, Writes::never);
    if (!base)
        return std::nullopt;
    const auto ends = common::readMessageEnds(*base);
    if (!ends)
        return std::nullopt;
    const auto [date, source] = activityDate(*ends, row);
    // Dates that activityDate borrowed from the row's creation date are refused, because the
    // caller weighs those only when no area has a message date.
    if (source != ActivitySource::lastMessage && source != ActivitySource::placeholder)
        return std::nullopt;
    return date;
}

// 10233 as "10,233".
std::string grouped(std::int32_t number)
{
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        // A comma goes in wherever a multiple of three digits remains: in "10233" that is at k =
        // 2, with three left. Testing k > 0 keeps "367" from starting with one.
        if (k > 0 && (digits.size() - k) % 3 == 0)
            text += ',';
        text += digits[k];
    }
    return text;
}

// Turns "123099" into "12/30/99". The text must have at least four characters or substr throws;
// both dates passed in have already been accepted by dayNumber.
std::string slashed(const std::string &compact)
{
    return compact.substr(0, 2) + "/" + compact.substr(2, 2) + "/" + compact.substr(4, 2);
}

} // namespace

std::optional<std::string> clockNotTheBoards(platform::Host &host, std::string_view today)
{
    const platform::YearWindow window = host.clock.yearWindow();
    const auto tonight = dayNumber(today, window);
    // Without an opened window, or with a date for tonight that has no day number, there is
    // nothing to compare and no file is read.
    if (!window.isOpened() || !tonight)
        return std::nullopt;
    const auto table = readTable(host.files);
    if (!table)
        return std::nullopt;

    std::optional<std::string> newest;
    std::int32_t newestDay = 0;
    // Keeps the latest date by day number, not by text, since "123099" sorts after "010100" though
    // it is a day or more earlier. Dates without a day number are skipped, and newestDay means
    // nothing until newest is set.
    const auto consider = [&](const std::string &date) {
        const auto day = dayNumber(date, window);
        if (day && (!newest || *day > newestDay)) {
            newest = date;
            newestDay = *day;
        }
    };
    for (int area = 1; area <= common::areaCount; ++area)
        if (inUse(table->row(area)))
            if (const auto date = lastMessageDate(host.files, area, table->row(area)))
                consider(*date);
    // One usable message date anywhere is enough to leave all the creation dates out.
    if (!newest)
        for (int area = 1; area <= common::areaCount; ++area)
            if (inUse(table->row(area)))
                consider(table->row(area).created.str());
    // A gap of exactly 366 days passes and 367 is reported. A newest date later than tonight gives
    // a negative gap and passes too.
    if (!newest || *tonight - newestDay <= 366)
        return std::nullopt;
    return "the door's newest date, " + slashed(*newest) + ", lies " + grouped(*tonight - newestDay) +
           " days before tonight's " + slashed(std::string(today)) +
           ": the night's clock is not the board's; set KESTLE_CLOCK (see KSWEEP20(1), DATES)";
}

} // namespace ksweep
