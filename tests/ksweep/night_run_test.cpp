/*
 * Drives whole runs of the maintenance program on an in-memory door and checks what each leaves
 * behind: exit status, screen, log.txt, waits and directory names. A test fills the directory of a
 * TestHost, may tell chosen operations to fail, and runs that host once. Where the order of work
 * matters, an OperationLog is hooked in after the files are set up and before the run. The first
 * group of tests goes from the argument and the version guard to the closing sweep; the second
 * covers the area pass, which picks the areas that the inactivity and age rules judge.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/ksweep/night_door.h"
#include "tests/support/upper_case.h"

using namespace night_door;
namespace colour = common::colour;
using test_support::upperCased;

namespace {

// The form feed clears the screen, so the titles are rows 1 and 2, row 3 is blank and the night's
// own first line lands on row 4. The colour checks on row 4 count on this.
const std::string banner = "\fKestle Maintenance Utility v2.0\nNightly area upkeep for the Kestle door\n\n";

// The deletions a night must attempt, compared as a vector so that order counts: 255 node flags,
// 16 area flags and 6 named ones, 277 in all. Node numbers have no padding and run by value, so
// node.10 follows node.9.
std::vector<std::string> sweptNames()
{
    std::vector<std::string> names;
    for (int node = 1; node <= 255; ++node)
        names.push_back("node." + std::to_string(node));
    for (char letter = 'a'; letter <= 'p'; ++letter)
        names.push_back(std::string(1, letter) + ".bsy");
    for (const char *name : {"main.bsy", "user.bsy", "ac.bsy", "limit.bsy", "bulletin.bsy", "port.bsy"})
        names.push_back(name);
    return names;
}

// Every file operation of a run, in order.
struct OperationLog {
    std::vector<std::pair<Op, std::string>> operations;

    // The hook holds a pointer to this object, so the log must stay where it was built and outlive
    // the host's run. It replaces a hook set earlier. It notes attempts, not successes: an
    // operation told to fail is listed too.
    explicit OperationLog(TestHost &t)
    {
        t.files.beforeOperation = [this](Op op, const std::string &name) { operations.emplace_back(op, name); };
    }

    // Repeats are kept, in order, so a file opened twice shows up twice.
    std::vector<std::string> named(Op op) const
    {
        std::vector<std::string> out;
        for (const auto &[o, name] : operations)
            if (o == op)
                out.push_back(name);
        return out;
    }
    bool touched(const std::string &name) const
    {
        for (const auto &operation : operations)
            if (operation.second == name)
                return true;
        return false;
    }
};

// Eight records of the previous layout's 70 bytes.
std::string previousMainDat()
{
    return std::string(8 * 70, '\x01');
}

} // namespace

// Each argument gets a fresh host, and a text from the screen tells which branch ran. A lone
// slash, a dash, a backslash or a leading space all fall through to the night, while letters after
// the second character change nothing.
TEST(RunMaintenance, OnlyTheFirstTwoCharactersChooseWhatRuns)
{
    enum What { night, show, help, configure };
    const struct {
        const char *argument;
        What what;
    } cases[] = {
        {"", night},       {"/S", show},   {"/s", show},   {"/Show", show},  {"/sX", show},
        {"/H", help},      {"/h", help},   {"/?", help},   {"/?x", help},    {"/C", configure},
        {"/c", configure}, {"-S", night},  {"S", night},   {"\\S", night},   {"/", night},
        {"/x", night},     {" /S", night}, {"//S", night}, {"/\xE9", night},
    };
    for (const auto &c : cases) {
        TestHost t;
        // Sixteen whole records get past the version guard, which would otherwise answer before
        // the argument counts.
        t.files.put("main.dat", Door{}.mainDat());
        const int status = runKsweep(t, c.argument);
        const std::string &shown = t.console.transcript;
        const bool ranNight = shown.find("Done...") != std::string::npos;
        EXPECT_EQ(ranNight, c.what == night) << c.argument;
        EXPECT_EQ(shown.find("Days (even if active)") != std::string::npos, c.what == show) << c.argument;
        EXPECT_EQ(shown.find("Run As Maintenance Event") != std::string::npos, c.what == help) << c.argument;
        if (c.what != configure) {
            EXPECT_EQ(status, 0) << c.argument;
        }
        // Configuring is known by what is absent: the night's banner. Its exit status is left
        // unchecked.
        if (c.what == configure) {
            EXPECT_EQ(shown.find("Kestle Maintenance Utility v2.0\nNightly"), std::string::npos) << c.argument;
        }
    }
}

// Checks the whole sequence of one uneventful night: no area falls due, so nothing is created or
// written and the sweep alone changes the directory.
TEST(RunMaintenance, TheNightRunsItsStepsInOrder)
{
    Door door;
    door.user("Someone", today);
    TestHost t;
    door.writeTo(t.files);
    // Every flag there, some in upper case: each is deleted in the sweep's
    // order, by the name the program uses.
    for (const std::string &name : sweptNames())
        t.files.put(name == "c.bsy" || name == "bulletin.bsy" ? upperCased(name) : name, "");
    t.files.failOn(Op::remove, "node.3"); // a failed deletion changes nothing
    bool breakOffFirst = false;
    OperationLog log(t);
    // Copied before the hook is replaced, so that the new one can pass each operation on to the
    // log.
    auto record = t.files.beforeOperation;
    t.files.beforeOperation = [&](Op op, const std::string &name) {
        // An empty log means this is the first file operation; the break-off setting must already
        // be in place by then.
        if (log.operations.empty())
            breakOffFirst = t.signals.breakOff;
        record(op, name);
    };

    EXPECT_EQ(runKsweep(t), 0);
    EXPECT_TRUE(breakOffFirst);

    // Guard, user count, then the three area files; then the sweep.
    const std::vector<std::string> opens = log.named(Op::open);
    const std::vector<std::string> expectedOpens = {"main.dat", "user.dat", "main.dat", "maint.dat", "main2.dat"};
    EXPECT_EQ(opens, expectedOpens);
    // node.3 is in this list although its deletion fails, and the names after it show that the
    // sweep went on.
    EXPECT_EQ(log.named(Op::remove), sweptNames());
    EXPECT_TRUE(log.named(Op::create).empty());
    EXPECT_TRUE(log.named(Op::write).empty());
    // The sweep is the last thing that touches a file.
    const auto &operations = log.operations;
    // Without this check, a run with fewer than 277 operations would wrap the unsigned start index
    // below.
    ASSERT_GE(operations.size(), sweptNames().size());
    for (std::size_t i = operations.size() - sweptNames().size(); i < operations.size(); ++i)
        EXPECT_EQ(operations[i].first, Op::remove) << operations[i].second;

    EXPECT_EQ(t.console.transcript, banner + "Done...\n\n");
    EXPECT_EQ(t.console.colourOf(1, 1, 31), colour::lightRed);
    EXPECT_EQ(t.console.colourOf(1, 2, 39), colour::lightRed);
    EXPECT_EQ(t.console.colourOf(1, 4, 7), colour::lightBlue);
    EXPECT_EQ(t.files.names(), (std::vector<std::string>{"main.dat", "main2.dat", "maint.dat", "node.3", "user.dat"}));
    EXPECT_TRUE(t.console.finished);
}

// Even the help and configure arguments are refused, so the guard has to run before the argument
// is looked at. node.1 is there to show that the refusal does not reach the sweep.
TEST(RunMaintenance, TheVersionGuardRefusesThePreviousLayoutWhateverTheCommand)
{
    for (const char *argument : {"", "/H", "/?", "/S", "/C"}) {
        TestHost t;
        t.files.put("main.dat", previousMainDat());
        t.files.put("node.1", "");
        // No night ran: a timer or a script must not take it for one.
        EXPECT_EQ(runKsweep(t, argument), 1) << argument;
        EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSWEEP20: main.dat is in the previous version's layout "
                                                             "(8 records of 70 bytes); run KSLIFT20 first"})
            << argument;
        EXPECT_EQ(t.console.rowText(2), "Kestle Maintenance Utility v2.0") << argument;
        const std::string refusal = "You must run KSLIFT20.EXE before using KSWEEP20.EXE or Kestle V2.0...";
        EXPECT_EQ(t.console.rowText(4), refusal) << argument;
        EXPECT_EQ(t.console.colourOf(1, 4, static_cast<int>(refusal.size())), colour::lightBlue) << argument;
        EXPECT_EQ(t.console.transcript.substr(t.console.transcript.size() - 2), "\n\n") << argument;
        EXPECT_EQ(t.files.get("log.txt"), "Run KSLIFT20.EXE before using KSWEEP20.EXE or Kestle V2.0!\r\n") << argument;
        EXPECT_EQ(t.clock.waits, std::vector<int>{5000}) << argument;
        EXPECT_GE(t.console.flushes, 1) << argument; // the message shows before the wait
        // Nothing else is read, created or swept.
        EXPECT_EQ(t.files.names(), (std::vector<std::string>{"log.txt", "main.dat", "node.1"})) << argument;
        EXPECT_EQ(t.files.get("main.dat"), previousMainDat()) << argument;
    }
}

// Sizes are judged by whole records, with a part record at the end ignored. 16 * 66 + 65 = 1121
// bytes still make sixteen records and pass; one byte more makes seventeen and is refused.
// Likewise 9 * 70 - 1 = 629 bytes hold eight whole records of 70 and count as the previous layout.
TEST(RunMaintenance, TheGuardCountsWholeRecordsAndPassesAMissingMainDat)
{
    const auto neither = [](int bytes) {
        return "KSWEEP20: main.dat holds " + std::to_string(bytes) +
               " bytes, neither the 2.0 layout (16 records of 66 bytes) nor the previous one (8 of 70); nothing "
               "done: restore main.dat from a copy";
    };
    const std::string previous =
        "KSWEEP20: main.dat is in the previous version's layout (8 records of 70 bytes); run KSLIFT20 first";
    const struct {
        const char *name;
        std::string main;
        bool present;
        bool guarded;
        std::string reason;
    } cases[] = {
        {"sixteen records", Door{}.mainDat(), true, false, ""},
        {"sixteen records and a stray tail", Door{}.mainDat() + std::string(65, 'x'), true, false, ""},
        {"seventeen records", Door{}.mainDat() + std::string(66, 'x'), true, true, neither(17 * 66)},
        {"fifteen and a part", std::string(16 * 66 - 1, 'x'), true, true, neither(16 * 66 - 1)},
        {"empty", "", true, true, neither(0)},
        {"eight previous records and a part", std::string(9 * 70 - 1, 'x'), true, true, previous},
        {"missing: every area offline", "", false, false, ""},
    };
    for (const auto &c : cases) {
        TestHost t;
        if (c.present)
            t.files.put("MAIN.DAT", c.main);
        EXPECT_EQ(runKsweep(t), c.guarded ? 1 : 0) << c.name;
        if (c.guarded) {
            EXPECT_EQ(t.console.errors, std::vector<std::string>{c.reason}) << c.name;
        }
        // Made in the letter case of MAIN.DAT.
        EXPECT_EQ(t.files.has("LOG.TXT"), c.guarded) << c.name;
        EXPECT_EQ(t.console.transcript.find("Done...") != std::string::npos, !c.guarded) << c.name;
    }
}

// The refusal is on the screen before log.txt is tried, so it shows even when logging fails. That
// failure ends the run ahead of the five-second wait.
TEST(RunMaintenance, GuardLogFailureEndsWithStatusOneAfterTheMessage)
{
    for (Op op : {Op::create, Op::write, Op::sync}) {
        TestHost t;
        t.files.put("main.dat", previousMainDat());
        t.files.failOn(op, "log.txt");
        EXPECT_EQ(runKsweep(t), 1);
        EXPECT_EQ(t.console.rowText(4), "You must run KSLIFT20.EXE before using KSWEEP20.EXE or Kestle V2.0...");
        EXPECT_TRUE(t.clock.waits.empty());
        EXPECT_FALSE(t.files.has("log.txt")); // the one it created is gone again
    }
}

// Help on an empty directory leaves it empty. Show loads the area files first, which creates the
// missing maint.dat and main2.dat.
TEST(RunMaintenance, HelpComesBeforeAnythingIsLoadedAndShowAfter)
{
    TestHost help;
    EXPECT_EQ(runKsweep(help, "/H"), 0);
    EXPECT_TRUE(help.files.names().empty());

    TestHost show;
    show.files.put("main.dat", Door{}.mainDat());
    EXPECT_EQ(runKsweep(show, "/S"), 0);
    EXPECT_TRUE(show.files.has("maint.dat"));
    EXPECT_TRUE(show.files.has("main2.dat"));
    EXPECT_FALSE(show.files.has("log.txt"));
}

// The users are counted before the settings are loaded, so a failure there must stop the run with
// maint.dat not yet made.
TEST(RunMaintenance, TheUserCountTakesAFailedSizeAsAFailure)
{
    TestHost t;
    t.files.put("main.dat", Door{}.mainDat());
    t.files.put("user.dat", std::string(105, 'u'));
    t.files.failOn(Op::size, "user.dat");
    EXPECT_EQ(runKsweep(t), 1);
    EXPECT_FALSE(t.files.has("maint.dat"));
}

// Areas 1 to 6 are each long overdue but barred for a reason of their own: an exempt flag, a
// reserved name or owner, or vacancy. Areas 7 and 8 differ from reserved words by letter case
// alone, and both are removed.
TEST(RunAreaPass, OnlyEligibleAreasAreGivenToTheRules)
{
    const std::string old = "010195"; // every date long past
    Door door;
    door.settings.maxDays = 10;
    door.area(1, "Owner A", "Protected One", 1, old);
    door.area(2, "Owner B", "Protected Too", 1, old);
    door.area(3, "Owner C", "Abandoned!", 1, old);
    door.area(4, "none", "Ordinary Name", 1, old);
    door.area(5, common::vacantMark, common::vacantMark, 0, old);
    door.area(6, "Owner F", "offline", 1, old);
    door.area(7, "Owner G", "abandoned!", 1, old); // sentinels are exact
    door.area(8, "None", "Owner Case", 1, old);
    door.settings.exempt[0] = 1;
    door.user("Owner A", old);
    TestHost t;
    door.writeTo(t.files);
    std::string settings = door.settings.encode();
    // Sets area 2's exempt flag in the encoded bytes to 2, to show that a value other than 0 and 1
    // also protects.
    settings[1] = 2;
    t.files.put("maint.dat", settings);
    for (char letter = 'a'; letter <= 'h'; ++letter)
        t.files.put(std::string("msg") + letter + ".dat", message(1, "01/01/95  10:00"));
    OperationLog log(t);

    EXPECT_EQ(runKsweep(t), 0);
    for (const char *base : {"msga.dat", "msgb.dat", "msgc.dat", "msgd.dat", "msge.dat", "msgf.dat"})
        EXPECT_FALSE(log.touched(base)) << base;
    EXPECT_EQ(t.files.get("log.txt"), "abandoned!  removed on 03/05/96 due to inactivity.\r\n"
                                      "Owner Case  removed on 03/05/96 due to inactivity.\r\n");
    EXPECT_EQ(t.console.transcript, banner + "Removing abandoned!...  \n"
                                             "Removing Owner Case...  \n"
                                             "Done...\n\n");
}

// The area is overdue under both rules. Were it judged again after being freed, a second log line
// for the age limit would follow the first.
TEST(RunAreaPass, AnAreaFreedForInactivityIsNotGivenToTheAgeRule)
{
    Door door;
    door.settings.maxDays = 10;
    door.area(2, "Owner B", "Twice Due", 5, "010195");
    TestHost t;
    door.writeTo(t.files);
    EXPECT_EQ(runKsweep(t), 0);
    EXPECT_EQ(t.files.get("log.txt"), "Twice Due  removed on 03/05/96 due to inactivity.\r\n");
    EXPECT_EQ(t.files.get("msgb.dat"), goldenNotice("Owner B", false, 6));
}

TEST(RunAreaPass, LimitsOfZeroOrBelowSwitchTheirRuleOff)
{
    for (std::int16_t limit : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{-32768}}) {
        Door door;
        door.settings.inactiveDays = limit;
        door.settings.maxDays = limit;
        door.area(1, "Owner A", "Long Idle", 1, "010193"); // would be logged if counted
        TestHost t;
        door.writeTo(t.files);
        OperationLog log(t);
        EXPECT_EQ(runKsweep(t), 0) << limit;
        EXPECT_EQ(t.console.transcript, banner + "Done...\n\n") << limit;
        EXPECT_FALSE(log.touched("msga.dat")) << limit;
        EXPECT_FALSE(t.files.has("log.txt")) << limit;
    }
}

// Area 2 had a message the day before, so age alone removes it; area 9 has been quiet since
// January. Its line comes second, which shows that both rules are applied area by area: a full
// inactivity pass first would log Idle Nine ahead of Too Old.
TEST(RunAreaPass, BothRulesRunInAreaOrder)
{
    Door door;
    door.settings.maxDays = 60;
    door.area(2, "Owner B", "Too Old", 1, "010196");     // 63 days: age
    door.area(9, "Owner I", "Idle Nine", 1, "010196");   // inactive
    door.area(16, "Owner P", "Fresh Sixteen", 1, today); // kept
    door.user("Owner B", today);
    door.user("Owner I", today);
    TestHost t;
    door.writeTo(t.files);
    t.files.put("msgb.dat", message(1, "03/04/96  10:00"));
    t.files.put("msgi.dat", message(1, "01/04/96  10:00"));
    EXPECT_EQ(runKsweep(t), 0);
    EXPECT_EQ(t.files.get("log.txt"), "Too Old  removed on 03/05/96  Maximum Days Exceeded!\r\n"
                                      "Idle Nine  removed on 03/05/96 due to inactivity.\r\n");
    EXPECT_EQ(t.console.transcript, banner + "Removing Too Old...  \nRemoving Idle Nine...  \nDone...\n\n");
    // 21 columns take in the two blanks after the dots: 9 for "Removing ", 7 for the name, 3 dots
    // and 2 blanks.
    EXPECT_EQ(t.console.colourOf(1, 4, 21), colour::lightBlue);
}
