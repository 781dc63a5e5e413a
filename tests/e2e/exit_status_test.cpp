// The ends that did not do their job and the runs a sysop must hear about,
// as a script or a timer sees them: the exit status and what standard
// error says, one line each; the screens are the other tests' business.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

// The state a row's door is in before its own arrangement. An upgraded door is not written
// directly: the test writes the previous one and runs KSLIFT20 on it once.
enum class Door { sample, previous, upgraded };

// Fast, so that the refusals' waits are short.
const std::string night1996 = "@1996-03-05 14:07:00 x100";
// The warning in `dates` quotes this day as 12/23/26, so the two must be changed together.
const std::string night2026 = "@2026-12-23 23:05:00 x100";

// Ends the message when KSLIFT20 meets a file it cannot open as a file. A missing main.dat or
// user.dat gets `notADoor` instead, which points to the directory.
const std::string mend = ": run KSLIFT20 again once this is mended";
const std::string guard =
    "KSWEEP20: main.dat is in the previous version's layout (8 records of 70 bytes); run KSLIFT20 first";
// Expected where main2.dat is missing under the 2026 clock, because creation dates would then be
// written. With main2.dat in place, /C in 2026 says nothing.
const std::string dates = "KSWEEP20: today (12/23/26) lies outside 1994-1999, where no day can be counted: "
                          "creation dates written now (a new main2.dat) can never be counted; set the board's "
                          "clock, e.g. KESTLE_CLOCK=-28y, or open the years to 2093 with KESTLE_YEARS=1994-2093; "
                          "see KSWEEP20(1), DATES";

// No newline at the end: the test adds one when it compares.
std::string noSwitch(const std::string &argument)
{
    return "KSWEEP20: '" + argument +
           "' is not a switch, so this run was the maintenance night (KSWEEP20 --help lists the switches)";
}

// A directory under the file's name makes opening it for writing fail even for root, whom file
// permissions would not stop. remove() reports no error for a name that does not exist, so this
// also works for files the run itself would have created.
void replaceByDirectory(const e2e::TempDir &dir, const std::string &name)
{
    std::filesystem::remove(dir.file(name));
    std::filesystem::create_directory(dir.file(name));
}

struct Case {
    std::string what;
    bool ksweep;
    std::string argument;
    Door door;
    std::function<void(const e2e::TempDir &)> arrange;
    std::string fakeTime;
    int status;
    std::string err; // one line, or nothing
};

} // namespace

// For each row the door is written, upgraded if asked, then arranged. One run follows, and its
// status and the whole of standard error are compared with the row.
TEST(ExitStatus, EachEndAndWarningAsAScriptSeesIt)
{
    const auto none = [](const e2e::TempDir &) {};
    // Returns a function that is called later, from the row, so the name is captured by value: a
    // reference to the parameter would dangle once this call returns. The pointer itself stays
    // valid because the names passed are string literals.
    const auto without = [](const char *name) {
        return [name](const e2e::TempDir &dir) { std::filesystem::remove(dir.file(name)); };
    };
    const auto directoryFor = [](const char *name) {
        return [name](const e2e::TempDir &dir) { replaceByDirectory(dir, name); };
    };
    const std::string notADoor = "; nothing was converted: run KSLIFT20 in the door's directory";
    // The night and the dry run end with status 1 here, as they examined no area. /S meets the
    // same obstacle with a shorter line and status 0.
    const std::string unopenedMain =
        "KSWEEP20: cannot open main.dat: Is a directory; every area read as offline and none was examined";
    // The blocked upgrades show the order of the work: user.dat, the message bases, then main.dat.
    // Blocked at user.cpy, nothing is converted; at msgb.dat, that base and main.dat remain; at
    // main.cpy, main.dat alone. Because main.dat goes last, its size still marks an unfinished
    // upgrade: 560 bytes is the previous layout, 1,056 the 2.0 one, and 630 or 100 neither.
    const Case cases[] = {
        {"KSLIFT20 without user.dat", false, "", Door::previous, without("user.dat"), night1996, 1,
         "KSLIFT20: cannot open user.dat: No such file or directory" + notADoor},
        {"KSLIFT20 without main.dat", false, "", Door::previous, without("main.dat"), night1996, 1,
         "KSLIFT20: cannot open main.dat: No such file or directory" + notADoor},
        {"KSLIFT20, user.dat not converted", false, "", Door::previous, directoryFor("user.cpy"), night1996, 1,
         "KSLIFT20: cannot open user.cpy: Is a directory; nothing was converted" + mend},
        {"KSLIFT20, a base left behind", false, "", Door::previous, directoryFor("msgb.dat"), night1996, 1,
         "KSLIFT20: cannot open msgb.dat: Is a directory; msgb.dat and main.dat are not converted" + mend},
        {"KSLIFT20, main.dat not replaced", false, "", Door::previous, directoryFor("main.cpy"), night1996, 1,
         "KSLIFT20: cannot open main.cpy: Is a directory; main.dat is not converted" + mend},
        {"KSLIFT20 on a converted door", false, "", Door::upgraded, none, night1996, 0, ""},
        {"KSLIFT20 on a main.dat of neither layout", false, "", Door::previous,
         [](const e2e::TempDir &dir) { dir.put("main.dat", std::string(9 * 70, 'x')); }, night1996, 1,
         "KSLIFT20: main.dat holds 630 bytes, neither the previous layout (8 records of 70 bytes) nor the 2.0 one "
         "(16 of 66); nothing was converted: restore main.dat from a copy"},
        {"KSLIFT20 converts", false, "", Door::previous, none, night1996, 0, ""},

        {"the night on the previous layout", true, "", Door::previous, none, night1996, 1, guard},
        {"/S on the previous layout", true, "/S", Door::previous, none, night1996, 1, guard},
        {"/C on the previous layout", true, "/C", Door::previous, none, night1996, 1, guard},
        {"/H on the previous layout", true, "/H", Door::previous, none, night1996, 1, guard},
        {"the dry run on the previous layout", true, "--dry-run", Door::previous, none, night1996, 1, guard},
        {"a damaged main.dat", true, "", Door::sample,
         [](const e2e::TempDir &dir) { dir.put("main.dat", std::string(100, 'x')); }, night1996, 1,
         "KSWEEP20: main.dat holds 100 bytes, neither the 2.0 layout (16 records of 66 bytes) nor the previous one "
         "(8 of 70); nothing done: restore main.dat from a copy"},

        {"/S in 2026", true, "/S", Door::sample, without("main2.dat"), night2026, 0, dates},
        {"/C in 2026", true, "/C", Door::sample, none, night2026, 0, ""}, // main2.dat there, not rewritten
        {"/C in 2026 without main2.dat", true, "/C", Door::sample, without("main2.dat"), night2026, 0, dates},
        {"/S in 1996", true, "/S", Door::sample, without("main2.dat"), night1996, 0, ""},
        {"/H in 2026", true, "/H", Door::sample, none, night2026, 0, ""},
        {"--help in 2026", true, "--help", Door::sample, none, night2026, 0, ""},
        {"--version", true, "--version", Door::sample, none, night1996, 0, ""},
        {"-h", true, "-h", Door::sample, none, night1996, 2, "KSWEEP20: unknown option '-h'; try 'KSWEEP20 --help'"},
        {"S", true, "S", Door::sample, none, night1996, 0, noSwitch("S")},
        {"the night", true, "", Door::sample, none, night1996, 0, ""},
        {"the night, main.dat there but no file", true, "", Door::sample, directoryFor("main.dat"), night1996, 1,
         unopenedMain},
        {"the dry run, main.dat there but no file", true, "--dry-run", Door::sample, directoryFor("main.dat"),
         night1996, 1, unopenedMain},
        {"/S, main.dat there but no file", true, "/S", Door::sample, directoryFor("main.dat"), night1996, 0,
         "KSWEEP20: cannot open main.dat: Is a directory (every area reads offline)"},
        {"the report, user.dat there but no file", true, "--report", Door::sample, directoryFor("user.dat"), night1996,
         1, "KSWEEP20: cannot open user.dat: Is a directory; no owner's last call was looked at"},
        {"the night without user.dat", true, "", Door::sample, without("user.dat"), night1996, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        e2e::TempDir dir;
        if (c.door == Door::sample)
            door_layout::writeSampleDoor(dir.path());
        else
            door_layout::writePreviousDoor(dir.path());
        if (c.door == Door::upgraded) {
            // ASSERT leaves the whole test, not just this row, so the rows after it do not run if
            // the upgrade fails.
            ASSERT_EQ(e2e::runIn(dir.path(), e2e::ksliftPath()).status, 0);
        }
        // After the upgrade, not before: a file removed or blocked earlier would disturb the
        // preparing run instead of the one under test.
        c.arrange(dir);
        e2e::RunOptions options;
        // An empty argument means none is passed, which for KSWEEP20 is the maintenance night.
        if (!c.argument.empty())
            options.arguments = {c.argument};
        options.input = "30\n60\nnnnnnnnnnnnnnnnn"; // /C: both limits, no area protected
        options.fakeTime = c.fakeTime;
        const auto result = e2e::runIn(dir.path(), c.ksweep ? e2e::ksweepPath() : e2e::ksliftPath(), options);
        EXPECT_EQ(result.status, c.status);
        // An exact comparison, so a second line or a missing final newline fails. A row without a
        // message gets no newline added, since standard error must then be empty.
        EXPECT_EQ(result.err, c.err.empty() ? "" : c.err + "\n");
    }
}
