// /C stopped before each of its file operations in turn, as a kill or a
// power loss would stop it: maint.dat is left as it was or as saved, never
// empty or short, whether /C finds it whole, short, missing at the load,
// or gone between the load and the save (while the sysop answered).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/ksweep/night_door.h"

using namespace night_door;
using testing_doubles::MemoryDirectory;
using testing_doubles::Op;
using testing_doubles::TestHost;

namespace {

// Limits 45 and 90; area 1 protected, area 2 not.
const std::string answers = "45\n90\nyn";

common::MaintSettings answered()
{
    common::MaintSettings settings;
    settings.inactiveDays = 45;
    settings.maxDays = 90;
    settings.exempt[0] = 1;
    return settings;
}

struct ConfigureDoor {
    const char *name;
    std::optional<std::string> maintDat; // nothing: none at the load
    bool goneBeforeSave;                 // removed once the last answer is read
};

const ConfigureDoor doors[] = {
    {"whole maint.dat", common::MaintSettings{}.encode(), false},
    {"short maint.dat", std::string(10, '\x07'), false},
    {"no maint.dat at the load", std::nullopt, false},
    {"maint.dat gone before the save", common::MaintSettings{}.encode(), true},
};

// What maint.dat held when the save began (nothing: there was none).
struct SaveStart {
    bool begun = false;
    std::optional<std::string> found;
};

// The door with its answers typed.
void prepare(TestHost &t, const ConfigureDoor &door, SaveStart &save)
{
    Door areas;
    areas.area(1, "Night Owl", "Chat Corner", 41);
    areas.area(2, "Busy Bee", "Lively", 5);
    areas.writeTo(t.files);
    if (door.maintDat)
        t.files.put("maint.dat", *door.maintDat);
    else
        t.files.erase("maint.dat");
    t.keyboard.type(answers);
    // The first operation after the last key read is the save's.
    t.files.beforeOperation = [&t, &door, &save](Op, const std::string &) {
        if (save.begun || !t.keyboard.keys.empty())
            return;
        save.begun = true;
        if (door.goneBeforeSave)
            t.files.erase("maint.dat");
        save.found = t.files.get("maint.dat");
    };
}

} // namespace

TEST(ConfigureKillSweep, StoppedAtAnyOperationOfItsSaveMaintDatIsAsItWasOrAsSaved)
{
    const std::string saved = answered().encode();
    for (const ConfigureDoor &door : doors) {
        long operations = 0;
        {
            TestHost t;
            SaveStart save;
            prepare(t, door, save);
            const auto hook = t.files.beforeOperation;
            t.files.beforeOperation = [&](Op op, const std::string &name) {
                ++operations;
                hook(op, name);
            };
            ASSERT_EQ(runKsweep(t, "/C"), 0) << door.name;
            ASSERT_TRUE(save.begun) << door.name;
            ASSERT_EQ(t.files.get("maint.dat"), saved) << door.name;
        }
        for (bool powerLost : {false, true}) {
            for (long k = 1; k <= operations; ++k) {
                SCOPED_TRACE(std::string(door.name) + ": stopped before operation " + std::to_string(k) + " of " +
                             std::to_string(operations) + (powerLost ? ", unflushed data lost" : ""));
                TestHost t;
                SaveStart save;
                prepare(t, door, save);
                const std::optional<std::string> atStart = t.files.get("maint.dat");
                t.files.stopBeforeOperation(k);
                EXPECT_THROW(runKsweep(t, "/C"), testing_doubles::Stopped);
                if (powerLost)
                    t.files.loseUnflushed();
                const std::optional<std::string> now = t.files.get("maint.dat");
                // Before the save, the load may have made it whole with the
                // defaults; from the save on, the file is the one the save
                // found, or the saved one.
                const bool asItWas = now == atStart || (save.begun && now == save.found);
                const bool madeByTheLoad = !atStart && now == common::MaintSettings{}.encode();
                EXPECT_TRUE(asItWas || madeByTheLoad || now == saved)
                    << "maint.dat holds " << (now ? std::to_string(now->size()) + " bytes" : "nothing");
            }
        }
    }
}
