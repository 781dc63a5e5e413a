// The settings files of the previous version and the order of the last
// steps: maint.dat and main2.dat are off the disk before main.dat is
// replaced, a run that finds one left beside a converted main.dat deletes
// it, and an end names only the files really left unconverted.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "tests/kslift/previous_files.h"
#include "tests/kslift/upgrade_test_support.h"

using testing_doubles::Op;
using testing_doubles::TestHost;
using namespace previous_files;
using namespace upgrade_test;

namespace {

const std::string previousSettings(12, '\0'); // 8 exempt flags and the two limits
const std::string previousDates(56, '6');     // 8 creation dates
const std::string currentSettings(20, '\0');
const std::string currentDates(112, '6');

} // namespace

// On a file system that does not keep its metadata in order, a deletion
// not flushed may come back after main.dat's rename reached the disk.
TEST(UpgradeSettingsFiles, TheirDeletionsAreFlushedBeforeMainDatIsReplaced)
{
    TestHost t;
    putDoor(t.files);
    std::vector<std::pair<Op, std::string>> operations;
    t.files.beforeOperation = [&](Op op, const std::string &name) { operations.emplace_back(op, name); };
    ASSERT_EQ(runUpgrade(t), 0);

    std::size_t lastRemoval = 0, mainRename = 0, flush = 0;
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const auto &[op, name] = operations[i];
        if (op == Op::remove && (name == "maint.dat" || name == "main2.dat"))
            lastRemoval = i;
        if (op == Op::rename && name == "main.cpy")
            mainRename = i;
        if (op == Op::syncDirectory && lastRemoval != 0 && flush <= lastRemoval)
            flush = i;
    }
    ASSERT_NE(lastRemoval, 0u);
    ASSERT_GT(mainRename, lastRemoval);
    EXPECT_GT(flush, lastRemoval);
    EXPECT_LT(flush, mainRename);
}

// A failed deletion or flush leaves main.dat in the previous layout, so
// that the next run tries again; the reason names the settings file.
TEST(UpgradeSettingsFiles, ADeletionOrFlushThatFailsLeavesMainDatUnconverted)
{
    const struct {
        Op op;
        const char *name;
        std::string reason;
    } cases[] = {
        {Op::remove, "main2.dat", "KSLIFT20: cannot remove main2.dat: Permission denied"},
        {Op::syncDirectory, ".", "KSLIFT20: cannot flush /memory/door: Permission denied"},
    };
    for (const auto &c : cases) {
        TestHost t;
        putDoor(t.files);
        const std::string oldMain = *t.files.get("main.dat");
        bool removed = false;
        t.files.faultError = EACCES;
        t.files.beforeOperation = [&](Op op, const std::string &name) {
            // The flush that follows the deletions, not an earlier one.
            if (op == Op::remove && name == "main2.dat")
                removed = true;
            if (op == c.op && name == c.name && (op != Op::syncDirectory || removed))
                t.files.failOn(op, name, 0, 1);
        };
        EXPECT_EQ(runUpgrade(t), 1) << c.name;
        EXPECT_EQ(t.files.get("main.dat"), oldMain) << c.name;
        EXPECT_EQ(t.console.errors, std::vector<std::string>{c.reason + "; main.dat is not converted: run KSLIFT20 "
                                                                        "again once this is mended"})
            << c.name;
        EXPECT_EQ(t.console.rowText(8), "        Disk Error!") << c.name;
    }
}

// A run stopped between the deletions and main.dat's replacement, on a
// file system that brought a deletion back: the next run finds main.dat
// converted, deletes what is left in the previous layout's size, says so
// and ends with status 0. A settings file of the 2.0 size is the night's
// and stays.
TEST(UpgradeSettingsFiles, ARunThatFindsOneLeftBesideAConvertedMainDatDeletesIt)
{
    const auto deleted = [](const char *name, std::size_t bytes) {
        return "KSLIFT20: deleted " + std::string(name) + " (" + std::to_string(bytes) +
               " bytes, the previous layout), which a stopped upgrade had left beside the converted main.dat; "
               "KSWEEP20 makes it anew";
    };
    const struct {
        const char *what;
        std::optional<std::string> settings, dates;
        std::vector<std::string> warnings;
    } cases[] = {
        {"main2.dat left", std::nullopt, previousDates, {deleted("main2.dat", 56)}},
        {"maint.dat left", previousSettings, std::nullopt, {deleted("maint.dat", 12)}},
        {"both left", previousSettings, previousDates, {deleted("maint.dat", 12), deleted("main2.dat", 56)}},
        {"both of the 2.0 size", currentSettings, currentDates, {}},
        {"neither there", std::nullopt, std::nullopt, {}},
    };
    for (const auto &c : cases) {
        TestHost t;
        putDoor(t.files);
        t.files.put("main.dat", convertedAreas(areas()));
        t.files.erase("maint.dat");
        t.files.erase("main2.dat");
        if (c.settings)
            t.files.put("maint.dat", *c.settings);
        if (c.dates)
            t.files.put("main2.dat", *c.dates);
        EXPECT_EQ(runUpgrade(t), 0) << c.what;
        EXPECT_EQ(t.console.rowText(4), "        You Only Need To Run This Utility ONE Time!") << c.what;
        EXPECT_EQ(t.console.errors, c.warnings) << c.what;
        const bool settingsStay = c.settings == currentSettings;
        EXPECT_EQ(t.files.get("maint.dat"), settingsStay ? c.settings : std::nullopt) << c.what;
        EXPECT_EQ(t.files.get("main2.dat"), c.dates == currentDates ? c.dates : std::nullopt) << c.what;
        t.files.loseUnflushed();
        EXPECT_EQ(t.files.has("main2.dat"), c.dates == currentDates) << c.what << ", on the disk";
    }

    // One that will not go is a failure: the next night would read it.
    TestHost t;
    putDoor(t.files);
    t.files.put("main.dat", convertedAreas(areas()));
    t.files.put("main2.dat", previousDates);
    t.files.faultError = EACCES;
    t.files.failOn(Op::remove, "main2.dat");
    EXPECT_EQ(runUpgrade(t), 1);
    EXPECT_EQ(t.console.errors,
              std::vector<std::string>{"KSLIFT20: cannot remove main2.dat: Permission denied; main2.dat is still in "
                                       "the previous layout beside the converted main.dat: delete it before "
                                       "KSWEEP20 runs"});
}

// ENOSPC at the directory's flush that follows a base's rename: the base is
// converted under its name, and the reason names only main.dat as left.
TEST(UpgradeSettingsFiles, AFlushFailedAfterABasesRenameNamesOnlyWhatIsLeft)
{
    TestHost t;
    putDoor(t.files);
    t.files.faultError = ENOSPC;
    t.files.beforeOperation = [&](Op op, const std::string &name) {
        if (op == Op::rename && name == "msgb.tmp")
            t.files.failOn(Op::syncDirectory, ".", 0, 1);
    };
    EXPECT_EQ(runUpgrade(t), 1);
    EXPECT_TRUE(sameBytes(t.files.get("msgb.dat"), convertedMessages(messages(5, 101))));
    EXPECT_EQ(t.console.errors,
              std::vector<std::string>{"KSLIFT20: cannot rename msgb.tmp: No space left on device; main.dat is not "
                                       "converted: run KSLIFT20 again once this is mended"});

    t.files.beforeOperation = nullptr;
    t.console.errors.clear();
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_EQ(t.console.rowText(8), "        Finished.");
    EXPECT_TRUE(sameBytes(t.files.get("main.dat"), convertedAreas(areas())));
}
