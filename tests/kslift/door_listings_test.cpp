// How often an upgrade on the real directory lists it: each listing costs
// a pass over everything the directory holds, so a door crowded with other
// entries pays for every one.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "kslift/upgrade_run.h"
#include "platform/posix_directory.h"
#include "tests/doubles/test_host.h"
#include "tests/kslift/previous_files.h"
#include "tests/support/counting_listings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/upper_case.h"

namespace {

using Files = std::map<std::string, std::string>;

using test_support::countingListings;

// KSLIFT20 in `folder`; gives the exit status and counts the listings.
int runUpgrade(const test_support::TempFolder &folder, std::shared_ptr<int> listings)
{
    testing_doubles::ScreenConsole console;
    testing_doubles::ScriptedKeyboard keyboard;
    testing_doubles::FixedClock clock;
    platform::PosixDirectory files(folder.path(), countingListings(std::move(listings)));
    testing_doubles::RecordingSignals signals;
    testing_doubles::ScriptedDirectoryLock lock;
    platform::Host host{console, keyboard, clock, files, files, signals, lock};
    common::ProgramMessages messages{"KSLIFT20", {}};
    kslift::UpgradeRun run(host);
    return common::runProgram(host, messages, [&] { run.run(messages); });
}

// A previous-version door of two bases of the eight, the settings files,
// and temporaries a stopped run left; `spell` gives each name its case.
Files previousDoor(std::string (*spell)(std::string))
{
    using namespace previous_files;
    return {
        {spell("user.dat"), users(3)},
        {spell("main.dat"), areas()},
        {spell("msga.dat"), messages(10)},
        {spell("msgc.dat"), messages(5, 101)},
        {spell("maint.dat"), std::string(20, '\0')},
        {spell("main2.dat"), std::string(56, '6')},
        {spell("user.cpy"), "stopped"},
        {spell("msga.tmp"), "stopped"},
    };
}

std::string asGiven(std::string name)
{
    return name;
}

struct DoorCase {
    const char *door;
    std::string (*spell)(std::string);
};

const DoorCase doorCases[] = {
    // One listing tells that the six other bases are missing in any case.
    {"lower case", asGiven},
    // A DOS machine's door: the same listing finds every spelling.
    {"upper case", test_support::upperCased},
};

} // namespace

TEST(DoorListings, AnUpgradeListsTheDirectoryAtMostOnce)
{
    for (const DoorCase &c : doorCases) {
        SCOPED_TRACE(c.door);
        test_support::TempFolder folder;
        for (const auto &[name, bytes] : previousDoor(c.spell))
            folder.put(name, bytes);
        auto listings = std::make_shared<int>(0);
        ASSERT_EQ(runUpgrade(folder, listings), 0);
        EXPECT_LE(*listings, 1);

        // The door's files keep their spellings, converted in place, and the
        // settings files are gone.
        const Files after = folder.contents();
        for (const char *name : {"user.dat", "main.dat", "msga.dat", "msgc.dat"})
            EXPECT_TRUE(after.count(c.spell(name))) << name;
        EXPECT_EQ(after.at(c.spell("main.dat")).size(), 16u * 66u);
        for (const char *name : {"maint.dat", "main2.dat"})
            EXPECT_FALSE(after.count(c.spell(name))) << name;
    }
}

TEST(DoorListings, ATemporaryOfAnotherSpellingIsNotTheUpgradesOwn)
{
    // Made and removed under its lower-case name only: a USER.CPY that a
    // DOS machine left is some other file, and stays as it is.
    test_support::TempFolder folder;
    for (const auto &[name, bytes] : previousDoor(asGiven))
        folder.put(name, bytes);
    folder.put("USER.CPY", "not the upgrade's");
    folder.put("MSGC.TMP", "nor this");
    ASSERT_EQ(runUpgrade(folder, std::make_shared<int>(0)), 0);
    EXPECT_EQ(folder.get("USER.CPY"), "not the upgrade's");
    EXPECT_EQ(folder.get("MSGC.TMP"), "nor this");
    for (const char *name : {"user.cpy", "msga.tmp", "msgc.tmp", "main.cpy"})
        EXPECT_FALSE(folder.has(name)) << name;
}
