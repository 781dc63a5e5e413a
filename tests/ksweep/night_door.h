#pragma once

// A door directory in memory for running KSWEEP20 in-process, and the
// golden bytes of what a night writes, built from the file layouts.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/program_end.h"
#include "common/records.h"
#include "ksweep/maintenance_run.h"
#include "tests/doubles/test_host.h"

namespace night_door {

using common::AreaRecord;
using common::MessageRecord;
using common::UserRecord;

// The night's date in the doubles' clock: 5 March 1996, 14:07.
inline const std::string today = "030596";

struct Door {
    std::array<AreaRecord, 16> areas;
    std::array<std::string, 16> created;
    common::MaintSettings settings; // 30 days, age rule off
    std::vector<UserRecord> users;

    Door()
    {
        for (auto &area : areas)
            area = AreaRecord{common::vacantMark, common::vacantMark, 0};
        created.fill(today);
    }

    void area(int n, const std::string &owner, const std::string &name, std::int16_t counter = 0,
              const std::string &createdOn = today)
    {
        areas.at(static_cast<std::size_t>(n - 1)) = AreaRecord{owner, name, counter};
        created.at(static_cast<std::size_t>(n - 1)) = createdOn;
    }

    void user(const std::string &displayName, const std::string &lastCall)
    {
        UserRecord record;
        record.loginName = displayName;
        record.displayName = displayName;
        record.lastCall = lastCall;
        users.push_back(record);
    }

    std::string mainDat() const
    {
        std::string bytes;
        for (const auto &area : areas)
            bytes += area.encode();
        return bytes;
    }

    std::string datesDat() const
    {
        std::string bytes;
        for (const auto &date : created)
            bytes += common::AreaDateRecord{date}.encode();
        return bytes;
    }

    std::string usersDat() const
    {
        std::string bytes;
        for (const auto &user : users)
            bytes += user.encode();
        return bytes;
    }

    // main.dat, main2.dat, maint.dat, and user.dat when there are users.
    void writeTo(testing_doubles::MemoryDirectory &files) const
    {
        files.put("main.dat", mainDat());
        files.put("main2.dat", datesDat());
        files.put("maint.dat", settings.encode());
        if (!users.empty())
            files.put("user.dat", usersDat());
    }
};

inline std::string message(int number, const std::string &stamp)
{
    MessageRecord record;
    record.from = "Some Caller";
    record.stamp = stamp;
    record.number = static_cast<std::int16_t>(number);
    record.lines[0] = "Hello there";
    record.to = "All";
    return record.encode();
}

// The whole program, as main runs it.
inline int runKsweep(testing_doubles::TestHost &t, std::string_view argument = "")
{
    ksweep::MaintenanceRun run(t.host);
    return common::runProgram(t.host, [&] { run.runMaintenance(argument); });
}

// A run loaded from the door, for calling one operation of it.
struct LoadedRun {
    testing_doubles::TestHost t;
    ksweep::MaintenanceRun run{t.host};

    explicit LoadedRun(const Door &door)
    {
        door.writeTo(t.files);
        run.today = today;
        run.lastUserIndex = static_cast<std::int64_t>(door.users.size()) - 1;
        const int status =
            common::runProgram(t.host, [&] { ksweep::loadAreaTable(t.host, run.today, run.areas, run.settings); });
        if (status != 0)
            throw std::runtime_error("the door did not load");
        // The night's colour, as the banner leaves it.
        t.console.setColour(common::colour::lightBlue);
    }

    // Runs one operation on `area` and gives the exit status it ends with
    // (0 when it returns).
    template <typename Operation> int on(int area, Operation operation)
    {
        run.currentArea = area;
        return common::runProgram(t.host, [&] { operation(run); });
    }
};

// The bytes of one CountedText field, the bytes past the length written
// as zero.
inline std::string countedField(std::string_view text, std::size_t capacity)
{
    std::string out(1, static_cast<char>(text.size()));
    out += text;
    out.resize(capacity + 1, '\0');
    return out;
}

// The notice as the layout table of a message record lays it out.
inline std::string goldenNotice(const std::string &owner, bool maxAge, std::int16_t number,
                                const std::string &stamp = "03/05/96  14:07")
{
    std::vector<std::string> lines = {
        "@X8DThis Area Is Now Available!",
        "@X0F  ",
        owner + (maxAge ? "@X0A has had this Kestle for the maxmium" : "@X0A has forfeited this kestle due to lack"),
        maxAge ? "trial period.  You may now take over this Area!"
               : "of support!  You may take over by becoming the new kestle-SysOp!!",
        "\x1B",
    };
    for (int k = 6; k <= 13; ++k)
        lines.push_back("  ");
    lines.push_back("@X0EPress \"@X0CT@X0E\" to take over this Kestle!");
    lines.push_back("  ");

    std::string bytes = countedField("AutoMatic Maintenance", 30);         // offset 0
    bytes += countedField(stamp, 15);                                      // offset 31
    bytes += static_cast<char>(static_cast<std::uint16_t>(number) & 0xFF); // offset 47
    bytes += static_cast<char>(static_cast<std::uint16_t>(number) >> 8);
    for (const auto &line : lines) // offset 49, 76 bytes each
        bytes += countedField(line, 75);
    bytes += countedField("All", 30); // offset 1189
    return bytes;
}

} // namespace night_door
