/*
 * Pins the exit status and the exact error lines of runs in which a file operation fails, a file
 * is absent, input ends early, the clock lies outside the countable years or an argument is no
 * switch. The table tests share one path: a row changes the in-memory door or arms a fault in it,
 * the program runs on a fresh TestHost, and the errors are compared as a whole list, so a missing,
 * repeated or reordered line fails. The rows also separate failures that stop the night from those
 * it reports with status 1 after running to its end, and from warnings that leave the status 0.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "ksweep/ksweep_program.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;

namespace {

// Area 1 is 44 days idle and is freed; its owner called yesterday.
void writeDoor(MemoryDirectory &files)
{
    Door door;
    door.area(1, "Ann", "Idle Hall", 4);
    door.user("Ann", "030496");
    door.writeTo(files);
    files.put("msga.dat", message(4, "01/20/96  10:00"));
    // The log is put there empty so that the night has one to open; without it the night would
    // create the file, which is a different operation to fail.
    files.put("log.txt", "");
}

// One row of the first table: arrange is applied to the filled door before the run, and line is
// the single error expected from the night and, where foreseen is true, from the dry run as well.
struct Case {
    const char *path;
    std::function<void(MemoryDirectory &)> arrange;
    std::string line;
    // A write that fails only when it is made cannot be foreseen.
    bool foreseen = true;
};

} // namespace

TEST(FailureReasons, EveryExitWithStatusOneNamesTheFileTheOperationAndTheReasonOnce)
{
    const Case cases[] = {
        {"guard's log line",
         [](MemoryDirectory &m) {
             m.put("main.dat", std::string(8 * 70, '\x01'));
             // faultError chooses the errno, and so the reason in the message, of the failure
             // armed next to it. Rows that leave it alone get "Input/output error".
             m.faultError = EACCES;
             m.failOn(Op::open, "log.txt");
         },
         "KSWEEP20: cannot write log.txt: Permission denied"},
        {"user count", [](MemoryDirectory &m) { m.failOn(Op::size, "user.dat"); },
         "KSWEEP20: cannot read user.dat: Input/output error"},
        {"main.dat load", [](MemoryDirectory &m) { m.failOn(Op::read, "main.dat"); },
         "KSWEEP20: cannot read main.dat: Input/output error"},
        {"main.dat grown between the guard and the load",
         [](MemoryDirectory &m) {
             // The counter is captured by value and kept in the mutable lambda, because this local
             // is gone once arrange returns, while the hook runs later. The directory is captured
             // by reference, as it belongs to the host and outlives the run.
             int opens = 0;
             m.beforeOperation = [&m, opens](Op op, const std::string &name) mutable {
                 // The count rises just for opens of main.dat, since the tests before it
                 // short-circuit. The guard's open is the first and sees a good file; at the
                 // second, the load's, the file becomes 17 * 66 = 1122 bytes instead of the 16 *
                 // 66 = 1056 of sixteen areas.
                 if (op == Op::open && name == "main.dat" && ++opens == 2)
                     m.put("main.dat", std::string(17 * 66, '\0'));
             };
         },
         "KSWEEP20: cannot read main.dat: it no longer holds sixteen areas"},
        {"default settings",
         [](MemoryDirectory &m) {
             // With the settings file there, the night would have no defaults to write and the
             // fault on creating it would not be reached.
             m.erase("maint.dat");
             m.faultError = EACCES;
             m.failOn(Op::create, "maint.dat");
         },
         "KSWEEP20: cannot create maint.dat: Permission denied"},
        {"creation dates",
         [](MemoryDirectory &m) {
             m.erase("main2.dat");
             m.faultError = ENOSPC;
             m.failOn(Op::write, "main2.dat");
         },
         "KSWEEP20: cannot write main2.dat: No space left on device", false},
        {"message base read", [](MemoryDirectory &m) { m.failOn(Op::read, "msga.dat"); },
         "KSWEEP20: cannot read msga.dat: Input/output error"},
        {"owner check", [](MemoryDirectory &m) { m.failOn(Op::open, "user.dat", 1); },
         "KSWEEP20: cannot open user.dat: Input/output error"},
        {"removal's log line",
         [](MemoryDirectory &m) {
             m.faultError = ENOSPC;
             m.failOn(Op::write, "log.txt");
         },
         "KSWEEP20: cannot write log.txt: No space left on device", false},
        {"notice",
         [](MemoryDirectory &m) {
             m.faultError = EACCES;
             m.failOn(Op::open, "msga.dat", 2);
         },
         "KSWEEP20: cannot write msga.dat: Permission denied"},
        {"area record",
         [](MemoryDirectory &m) {
             m.faultError = EROFS;
             // The last argument is the number of matching operations let through first. With 2,
             // the opens by the guard and by the load succeed, and the third, for writing the
             // freed area's record, fails.
             m.failOn(Op::open, "main.dat", 2);
         },
         "KSWEEP20: cannot write main.dat: Read-only file system"},
    };
    for (const Case &c : cases) {
        for (const char *argument : {"", "--dry-run"}) {
            // A non-empty argument is the dry run. It makes no writes, so a row whose fault lies
            // in a write would give it nothing to report.
            if (*argument && !c.foreseen)
                continue;
            TestHost t;
            writeDoor(t.files);
            c.arrange(t.files);
            EXPECT_EQ(ksweep::runKsweepProgram(t.host, argument, "1"), 1) << c.path << argument;
            EXPECT_EQ(t.console.errors, std::vector<std::string>{c.line}) << c.path << argument;
            // The dry run ends as the night does: no report after a failure.
            EXPECT_EQ(t.console.transcript.find("Dry run"), std::string::npos) << c.path;
        }
    }
}

TEST(FailureReasons, AsTheIdentityRootTookTheReasonSaysAsWhom)
{
    // The identity shows up in the wording alone. The directory in the message is the one given
    // here, not the /memory/door that the host's files live in.
    const platform::TakenIdentity bbs{"bbs", "/srv/bbs/kestle"};
    struct Case {
        const char *file;
        const char *argument;
        int status;
        std::string line;
    };
    // The same refused open has two outcomes: without its log the night stops with status 1, while
    // /S goes on with every area offline and returns 0.
    const Case cases[] = {
        {"log.txt", "", 1, "KSWEEP20: cannot write log.txt as bbs (the owner of /srv/bbs/kestle): Permission denied"},
        // A main.dat it may not open is a warning that says so too.
        {"main.dat", "/S", 0,
         "KSWEEP20: cannot open main.dat as bbs (the owner of /srv/bbs/kestle): Permission denied (every area reads "
         "offline)"},
    };
    for (const Case &c : cases) {
        TestHost t;
        writeDoor(t.files);
        t.files.faultError = EACCES;
        t.files.failOn(Op::open, c.file);
        EXPECT_EQ(ksweep::runKsweepProgram(t.host, c.argument, "1", std::nullopt, bbs), c.status) << c.file;
        EXPECT_EQ(t.console.errors, std::vector<std::string>{c.line}) << c.file;
    }
}

TEST(FailureReasons, EndOfInputKeepsItsOwnLine)
{
    TestHost t;
    writeDoor(t.files);
    // /C asks for two limits. The input answers the first with 30 and ends before the second, so
    // the settings are not saved.
    t.keyboard.type("30\n");
    EXPECT_EQ(ksweep::runKsweepProgram(t.host, "/C", "1"), 1);
    EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSWEEP20: input ended; settings not saved"});
}

TEST(Warnings, TheClockAMissingMainDatAndAnArgumentThatIsNoSwitchAreToldOncePerRun)
{
    const std::string outside = "KSWEEP20: today (12/23/26) lies outside 1994-1999, where no day can be counted: ";
    const std::string years = "open the years to 2093 with KESTLE_YEARS=1994-2093";
    // The example offset fits the date used here: 2026 - 28 = 1998, which lies inside 1994-1999.
    const std::string suggestion = "; set the board's clock, e.g. KESTLE_CLOCK=-28y, or " + years;
    const std::string uncountable = "KSWEEP20: 1 area kept as a date could not be counted (\"Invalid Dates!!\"): "
                                    "a Idle Hall: today lies outside 1994-1999; see KSWEEP20(1), DATES";
    const std::string year = outside + "no area is freed by the rules" + suggestion + "; see KSWEEP20(1), DATES";
    // /S frees nothing, so its clock warning speaks of the creation dates it would write, and
    // appears just when main2.dat has to be made.
    const std::string dates = outside + "creation dates written now (a new main2.dat) can never be counted" +
                              suggestion + "; see KSWEEP20(1), DATES";
    const std::string noDoor =
        "KSWEEP20: no main.dat in /memory/door: not a door directory? (every area reads offline)";
    const auto noSwitch = [](const std::string &argument) {
        return "KSWEEP20: '" + argument +
               "' is not a switch, so this run was the maintenance night (KSWEEP20 --help lists the switches)";
    };
    struct Case {
        const char *argument;
        bool door;
        bool today; // 1996 rather than 2026
        std::vector<std::string> errors;
    };
    // Where a row expects several errors, their order counts: first the argument or the missing
    // door, then the clock, then the area that could not be counted. A word that is no switch
    // still runs the night and returns 0.
    const Case cases[] = {
        {"", false, false, {noDoor, year}},
        {"--dry-run", false, false, {noDoor, year}},
        {"/S", false, false, {noDoor, dates}},
        {"/H", false, false, {}},
        {"", true, false, {year, uncountable}},
        // A main2.dat there is not rewritten: today matters to no screen.
        {"/S", true, false, {}},
        {"/c", true, false, {}},
        {"--help", false, false, {}},
        {"--version", false, false, {}},
        {"help", true, false, {noSwitch("help"), year, uncountable}},
        {"", true, true, {}},
        {"/S", true, true, {}},
        {"/C", true, true, {}},
        {"help", true, true, {noSwitch("help")}},
        {"S", true, true, {noSwitch("S")}},
        {"/X", true, true, {noSwitch("/X")}},
        {"/", true, true, {noSwitch("/")}},
    };
    for (const Case &c : cases) {
        const std::string trace = std::string(c.argument) + (c.door ? " door" : "") + (c.today ? " 1996" : " 2026");
        TestHost t;
        if (!c.today)
            t.clock.time = {2026, 12, 23, 23, 5};
        if (c.door)
            writeDoor(t.files);
        t.keyboard.type("30\n0\nn"); // /C: the two limits, and area 1 left unprotected
        EXPECT_EQ(ksweep::runKsweepProgram(t.host, c.argument, "1"), 0) << trace;
        EXPECT_EQ(t.console.errors, c.errors) << trace;
        // The night with an area to examine logs its dates, yet warns once.
        if (c.door && !c.today && (!*c.argument || c.argument == std::string("help"))) {
            EXPECT_NE(t.console.transcript.find("Invalid Dates!!"), std::string::npos) << trace;
        }
    }
    // A board clock set to a date outside the years is the sysop's choice:
    // only the opened window is left to suggest.
    TestHost set;
    set.clock.time = {2026, 12, 23, 23, 5};
    set.clock.set = true;
    writeDoor(set.files);
    EXPECT_EQ(ksweep::runKsweepProgram(set.host, "", "1"), 0);
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between the macro's arguments.
    EXPECT_EQ(set.console.errors,
              (std::vector<std::string>{
                  outside + "no area is freed by the rules; " + years + "; see KSWEEP20(1), DATES", uncountable}));
}

TEST(FailureReasons, AMainOrUserFileThereThatWouldNotOpenFailsTheNightItStillRuns)
{
    const std::string areas =
        "KSWEEP20: cannot open main.dat: Permission denied; every area read as offline and none was examined";
    const std::string users = "KSWEEP20: cannot open user.dat: Permission denied; no owner's last call was looked at";
    const std::string noDoor =
        "KSWEEP20: no main.dat in /memory/door: not a door directory? (every area reads offline)";
    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        std::function<void(MemoryDirectory &)> arrange;
        int status;
        std::vector<std::string> errors;
        bool freed; // Idle Hall, by its messages alone
    };
    // The returned lambda holds its own copy of the list, since the parameter is gone by the time
    // a row's arrange is called. The pointers in it stay valid because the names are string
    // literals.
    const auto refused = [](std::vector<const char *> names) {
        return [names](MemoryDirectory &files) {
            files.faultError = EACCES;
            for (const char *name : names)
                files.failOn(Op::open, name);
        };
    };
    // Refused and missing files differ. A refused main.dat or user.dat gives the night status 1; a
    // missing one leaves 0, and for user.dat no line at all. Without user.dat the messages alone
    // still free Idle Hall, but without main.dat no area is examined. When both are refused, the
    // line for user.dat comes first.
    const Case cases[] = {
        {"main.dat, the night", {}, refused({"main.dat"}), 1, {areas}, false},
        {"main.dat, the dry run", {"--dry-run"}, refused({"main.dat"}), 1, {areas}, false},
        {"main.dat, the report", {"--report"}, refused({"main.dat"}), 1, {areas}, false},
        {"main.dat, the report in JSON", {"--report", "--json"}, refused({"main.dat"}), 1, {areas}, false},
        {"user.dat, the night", {}, refused({"user.dat"}), 1, {users}, true},
        {"user.dat, the report", {"--report"}, refused({"user.dat"}), 1, {users}, true},
        {"both, the night", {}, refused({"main.dat", "user.dat"}), 1, {users, areas}, false},
        {"a directory for main.dat",
         {},
         [](MemoryDirectory &files) {
             // The file has to go before a directory takes its name. No fault is armed in this
             // row: the reason in the message comes from the entry being a directory.
             files.remove("main.dat");
             files.putSpecial("main.dat", MemoryDirectory::Kind::directory);
         },
         1,
         {"KSWEEP20: cannot open main.dat: Is a directory; every area read as offline and none was examined"},
         false},
        {"main.dat missing", {}, [](MemoryDirectory &files) { files.remove("main.dat"); }, 0, {noDoor}, false},
        {"user.dat missing", {}, [](MemoryDirectory &files) { files.remove("user.dat"); }, 0, {}, true},
        // The screens show what they could load, and warn.
        {"main.dat, /S",
         {"/S"},
         refused({"main.dat"}),
         0,
         {"KSWEEP20: cannot open main.dat: Permission denied (every area reads offline)"},
         false},
        {"user.dat, /S", {"/S"}, refused({"user.dat"}), 0, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestHost t;
        writeDoor(t.files);
        t.files.put("node.1", "");
        c.arrange(t.files);
        EXPECT_EQ(ksweep::runKsweepProgram(t.host, c.arguments, "1"), c.status);
        EXPECT_EQ(t.console.errors, c.errors);
        const bool night = c.arguments.empty() || c.arguments[0] != "/S";
        // The rows with two arguments are the JSON ones, which print no screen and so no "Done..."
        // to look for.
        const bool json = c.arguments.size() > 1; // the screen kept quiet
        if (night && !json) {
            EXPECT_NE(t.console.transcript.find("Done..."), std::string::npos);
        }
        const bool real = night && (c.arguments.empty() || c.arguments[0] != "--dry-run");
        // The flag is swept by a real night even when main.dat could not be opened, which shows
        // that the night went on after the failure. The dry run and /S leave it.
        EXPECT_EQ(t.files.has("node.1"), !real);
        // The removal writes the area's name to the log, so finding it there tells that the area
        // was freed.
        EXPECT_EQ(t.files.get("log.txt").value_or("").find("Idle Hall") != std::string::npos, c.freed && real);
    }
}

// Without main.dat the door's night creates the settings files and sweeps
// the flags, as it always did; the monitored night (--report, the timer's)
// warns and leaves the directory as it found it: a share that did not
// mount stays an empty mount point.
TEST(FailureReasons, TheReportedNightLeavesADirectoryWithoutMainDatAsItWas)
{
    const std::string here = "KSWEEP20: no main.dat in /memory/door: not a door directory? ";
    struct Case {
        std::vector<std::string> arguments;
        std::string warning;
        std::vector<std::string> namesAfter;
    };
    // All four runs return 0. The plain night sweeps node.1 and makes the two settings files; the
    // dry run gives the same warning but changes nothing, and the reported night words its warning
    // to say so.
    const Case cases[] = {
        {{}, here + "(every area reads offline)", {"main2.dat", "maint.dat"}},
        {{"--report"}, here + "(nothing was created or deleted here)", {"node.1"}},
        {{"--report", "--json"}, here + "(nothing was created or deleted here)", {"node.1"}},
        {{"--dry-run"}, here + "(every area reads offline)", {"node.1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "the night" : c.arguments.front());
        TestHost t;
        t.files.put("node.1", "");
        EXPECT_EQ(ksweep::runKsweepProgram(t.host, c.arguments, "1"), 0);
        EXPECT_EQ(t.console.errors, std::vector<std::string>{c.warning});
        EXPECT_EQ(t.files.names(), c.namesAfter);
        if (c.arguments.size() > 1) {
            EXPECT_NE(t.console.transcript.find("\"ok\": false"), std::string::npos);
        }
    }
}
