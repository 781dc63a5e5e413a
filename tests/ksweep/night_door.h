#pragma once

// A door directory in memory for running KSWEEP20 in-process, and the
// golden bytes of what a night writes, built from the file layouts.

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/colours.h"
#include "common/program_end.h"
#include "common/records.h"
#include "ksweep/area_rules.h"
#include "ksweep/area_table.h"
#include "ksweep/maintenance_run.h"
#include "ksweep/owner_calls.h"
#include "tests/doubles/test_host.h"
#include "tests/support/golden_notice.h"
#include "tests/support/text_count.h"
#include "tests/support/whole_run.h"

namespace night_door {

using common::AreaRecord;
using common::MessageRecord;
using common::UserRecord;
using test_support::countOf;
using test_support::Files;
using test_support::putFiles;
using test_support::WholeRun;
using testing_doubles::MemoryDirectory;
using testing_doubles::Op;
using testing_doubles::TestHost;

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
    common::ProgramMessages messages{"KSWEEP20", {}};
    ksweep::MaintenanceRun run(t.host, messages);
    return common::runProgram(t.host, messages, [&] { run.runMaintenance(argument); });
}

// A night run to its end on the door `put` lays out.
inline WholeRun wholeNight(const test_support::PutDoor &put)
{
    return test_support::wholeRun(put, [](TestHost &t) { return runKsweep(t); });
}

// The night stopped before each of its operations in turn and run again,
// as test_support::sweepStops does.
inline void sweepNightStops(const test_support::PutDoor &put, const WholeRun &whole,
                            const std::function<void(const Files &)> &stopped = nullptr)
{
    test_support::sweepStops(
        put, [](TestHost &t) { return runKsweep(t); }, whole, stopped);
}

// Runs the night until just before its first `op` on `name`, as a kill
// would stop it there, leaving the removal's journal behind.
inline void stopNightBefore(TestHost &t, Op op, const std::string &name)
{
    t.files.beforeOperation = [op, name](Op now, const std::string &on) {
        if (now == op && on == name)
            throw testing_doubles::Stopped{};
    };
    EXPECT_THROW(runKsweep(t), testing_doubles::Stopped);
    t.files.beforeOperation = nullptr;
    ASSERT_TRUE(t.files.has("ksweep.jnl"));
}

// What log.txt holds before the night in most doors of the tests.
inline const std::string earlierLog = "an earlier line\r\n";

// Chat Corner (area 1) is due; Lively (area 2) is kept.
inline void putChatCornerDoor(MemoryDirectory &files)
{
    Door door;
    door.area(1, "Night Owl", "Chat Corner", 41, "020196");
    door.area(2, "Busy Bee", "Lively", 5, "020196");
    door.user("Night Owl", "030496");
    door.user("Busy Bee", today);
    door.writeTo(files);
    files.put("msga.dat", message(41, "01/20/96  22:15"));
    files.put("msgb.dat", message(5, "03/04/96  10:00"));
    files.put("privatea.dat", "own a");
    files.put("log.txt", earlierLog);
}

// `bytes` with the journal's checksum recomputed as anyone can: FNV-1a of
// all but its last eight bytes, which it replaces.
inline std::string withChecksum(std::string bytes)
{
    if (bytes.size() < 8)
        return bytes;
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    for (std::size_t i = 0; i < 8; ++i)
        bytes[bytes.size() - 8 + i] = static_cast<char>((hash >> (8 * i)) & 0xFF);
    return bytes;
}

// The door loaded as the night loads it, for calling one step of the night
// on it with the table and the settings passed as the night passes them.
struct LoadedRun {
    testing_doubles::TestHost t;
    ksweep::AreaTable areas;
    common::MaintSettings settings;
    // user.dat's record count minus 1, as the start-up takes it.
    std::int64_t lastUserIndex = -1;
    ksweep::OwnerCalls ownerCalls{{}};

    explicit LoadedRun(const Door &door) : lastUserIndex(static_cast<std::int64_t>(door.users.size()) - 1)
    {
        door.writeTo(t.files);
        common::ProgramMessages messages{"KSWEEP20", {}};
        if (run([&] { ksweep::loadAreaTable(t.host, messages, today, areas, settings); }) != 0)
            throw std::runtime_error("the door did not load");
        // The night's colour, as the banner leaves it.
        t.console.setColour(common::colour::lightBlue);
    }

    // Runs `operation` and gives the exit status it ends with (0 when it
    // returns).
    template <typename Operation> int run(Operation operation)
    {
        return testing_doubles::runProgram(t.host, operation);
    }

    // The rules as the night makes them on this door.
    ksweep::AreaRules rules() { return ksweep::AreaRules(t.host, today, lastUserIndex, ownerCalls); }
};

// Whether main.dat shows `area` freed.
inline bool freedInMainDat(const testing_doubles::MemoryDirectory &files, int area)
{
    const std::string bytes = files.get("main.dat").value_or("");
    const auto at = static_cast<std::size_t>(area - 1) * AreaRecord::size;
    return at < bytes.size() && AreaRecord::decode(bytes.substr(at, AreaRecord::size)).name == "Abandoned!";
}

using test_support::counted;
using test_support::goldenNotice;

} // namespace night_door
