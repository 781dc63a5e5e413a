// KESTLE_YEARS=1994-2093: nights on today's clock and on a clock kept back
// across 1 January 2000, the guard against a clock that is not the
// board's, areas that cannot be counted, bad values, and ksdump's ISO
// dates, all through the built programs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/area_names.h"
#include "common/records.h"
#include "tests/e2e/program_runner.h"

namespace {

// The strings go into the records unchecked, so a test can plant a malformed date such as 1/5/96.
// Note the two forms: stamps carry slashes and a time, the other dates are six digits.
struct Area {
    int number;
    std::string owner;
    std::string name;
    std::string created;   // MMDDYY
    std::string lastStamp; // MM/DD/YY  HH:MM; empty: no message base
    std::string ownerCall; // MMDDYY; empty: no user record
};

// A 2.0 door of `areas`, the others vacant, 30 inactive days, the age rule
// off, and a busy flag for the night to sweep.
void writeDoor(const e2e::TempDir &dir, const std::vector<Area> &areas)
{
    std::string main, dates, users;
    // Records are written in area order for every number, since a record's place in the file is
    // its area number. An area numbered outside 1 to areaCount would get no record here, yet still
    // a message base and a user below.
    for (int n = 1; n <= common::areaCount; ++n) {
        common::AreaRecord record{common::vacantMark, common::vacantMark, 0};
        // Vacant areas are dated 1 January 2027, later than the dates in the kept-back doors; the
        // tests below rely on that date not counting.
        std::string created = "010127";
        for (const Area &area : areas)
            if (area.number == n) {
                record = common::AreaRecord{area.owner, area.name, 1};
                created = area.created;
            }
        main += record.encode();
        dates += common::AreaDateRecord{created}.encode();
    }
    // Users are written in the order of `areas`, leaving out those without a call, so the first
    // listed owner with one is user 0 in ksdump's list.
    for (const Area &area : areas) {
        if (!area.lastStamp.empty()) {
            common::MessageRecord message;
            message.from = "Some Caller";
            message.to = "All";
            message.stamp = area.lastStamp;
            message.number = 1;
            dir.put(common::messageBaseName(area.number), message.encode());
        }
        if (!area.ownerCall.empty()) {
            common::UserRecord user;
            user.loginName = area.owner;
            user.displayName = area.owner;
            user.lastCall = area.ownerCall;
            users += user.encode();
        }
    }
    dir.put("main.dat", main);
    dir.put("main2.dat", dates);
    dir.put("maint.dat", common::MaintSettings{}.encode());
    dir.put("user.dat", users);
    dir.put("node.1", "");
}

// The night on the host's clock at `hostTime` (libfaketime, unhurried),
// KESTLE_CLOCK as given (empty: unset), the years opened.
e2e::RunOptions night(const std::string &hostTime, const std::string &clock = "",
                      std::vector<std::string> arguments = {}, const std::string &years = "1994-2093")
{
    e2e::RunOptions options;
    options.fakeTime = "@" + hostTime;
    // Empty means the variable is absent, not set to nothing: runIn has already removed any value
    // inherited from the shell.
    if (!clock.empty())
        options.environment["KESTLE_CLOCK"] = clock;
    if (!years.empty())
        options.environment["KESTLE_YEARS"] = years;
    options.arguments = std::move(arguments);
    return options;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(YearWindow, ANightOnTodaysClockFreesTheIdleAreaAndKeepsTheActiveOne)
{
    e2e::TempDir dir;
    // Both owners called the day before, so only the messages differ: 11/01/26 is 64 days before
    // 01/04/27, over the limit of 30, while 01/03/27 is one day before.
    writeDoor(dir, {{1, "Ann", "Idle Hall", "060126", "11/01/26  20:00", "010327"},
                    {2, "Bob", "Busy Bee", "060126", "01/03/27  21:15", "010327"}});
    const auto result = e2e::runIn(dir.path(), e2e::ksweepPath(), night("2027-01-04 04:30:00"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(contains(result.out, "Removing Idle Hall...")) << result.out;
    EXPECT_FALSE(contains(result.out, "Busy Bee...")) << result.out;
    // A log that was not written becomes an empty text and fails the comparison, instead of
    // reading an empty optional.
    const std::string log = dir.get("log.txt").value_or("");
    // The whole log is compared, so a line about Busy Bee, or any warning, would fail here too.
    EXPECT_EQ(log, "Idle Hall  removed on 01/04/27 due to inactivity.\r\n");
    EXPECT_FALSE(dir.get("node.1"));

    // Without the window every count of that door fails, as the door's did.
    e2e::TempDir unset;
    // The same idle area with KESTLE_YEARS unset: the date cannot be counted and the run still
    // ends with 0, the hint going to standard error.
    writeDoor(unset, {{1, "Ann", "Idle Hall", "060126", "11/01/26  20:00", "010327"}});
    const auto door = e2e::runIn(unset.path(), e2e::ksweepPath(), night("2027-01-04 04:30:00", "", {}, ""));
    EXPECT_EQ(door.status, 0);
    EXPECT_TRUE(contains(*unset.get("log.txt"), "Invalid Dates!! (A)  01/04/27\r\n"));
    EXPECT_TRUE(contains(door.err, "KESTLE_YEARS=1994-2093")) << door.err;
}

TEST(YearWindow, ABoardKeptBackGoesOnAcrossItsFirstOfJanuary2000)
{
    // 5 January 2028 on the host is 01/05/00 on a board kept 28 years back.
    e2e::TempDir dir;
    // Both areas hold a date on either side of the century: 99 must be read as 1999 and 00 as 2000
    // in one count.
    writeDoor(dir, {{1, "Ann", "Idle Hall", "060199", "12/01/99  20:00", "120199"},
                    {2, "Bob", "Busy Bee", "060199", "01/04/00  21:15", "010400"}});
    const auto before = dir.contents();
    const auto result =
        e2e::runIn(dir.path(), e2e::ksweepPath(), night("2028-01-05 04:30:00", "-28y", {"--report", "--json"}));
    EXPECT_EQ(result.status, 0) << result.err;
    const auto document = nlohmann::json::parse(result.out);
    EXPECT_EQ(document["ok"], true) << result.err;
    EXPECT_EQ(document["date"], "010500");
    EXPECT_EQ(document["dateIso"], "2000-01-05");
    EXPECT_EQ(document["years"], "1994-2093");
    // From 12/01/99 to 12/31/99 is 30 days, and 5 more reach 01/05/00: 35, over the limit of 30.
    EXPECT_EQ(document["areas"][0]["lastMessage"]["days"], 35);
    EXPECT_EQ(document["areas"][0]["verdict"], "freedForInactivity");
    EXPECT_EQ(document["areas"][1]["lastMessage"]["days"], 1);
    EXPECT_EQ(document["areas"][1]["verdict"], "kept");
    EXPECT_EQ(dir.get("log.txt"), "Idle Hall  removed on 01/05/00 due to inactivity.\r\n");
    // --report is a real night that also reports: unlike --dry-run it changes the door.
    EXPECT_NE(dir.contents(), before);
}

TEST(YearWindow, ANightOnTodaysClockOverABoardKeptBackChangesNothing)
{
    const std::vector<Area> keptBack = {{1, "Ann", "Idle Hall", "060198", "12/30/98  20:00", "123098"},
                                        {2, "Bob", "Busy Bee", "060198", "11/02/98  21:15", "123098"}};
    // The expected count is 28 years of 365 days plus 5, 10,220 + 5, with no leap days in it. The
    // newest date is 12/30/98 although the vacant areas carry 01/01/27, so the guard must look at
    // occupied areas only.
    const std::string reason =
        "KSWEEP20: the door's newest date, 12/30/98, lies 10,225 days before tonight's 01/04/27: the night's clock "
        "is not the board's; set KESTLE_CLOCK (see KSWEEP20(1), DATES); nothing was examined";
    // The first entry is the plain night. Each mode gets a fresh door, so a change made by one
    // could not hide in the next.
    const struct {
        std::vector<std::string> arguments;
    } modes[] = {{{}}, {{"--dry-run"}}, {{"--report"}}, {{"--report", "--json"}}, {{"--dry-run", "--json"}}};
    for (const auto &mode : modes) {
        const std::string trace = mode.arguments.empty()
                                      ? "night"
                                      : mode.arguments[0] + " " + (mode.arguments.size() > 1 ? mode.arguments[1] : "");
        SCOPED_TRACE(trace);
        e2e::TempDir dir;
        writeDoor(dir, keptBack);
        const auto before = dir.contents();
        const auto result = e2e::runIn(dir.path(), e2e::ksweepPath(), night("2027-01-04 04:30:00", "", mode.arguments));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, reason + "\n");
        EXPECT_EQ(dir.contents(), before);
        // In this table two arguments always mean JSON output. The plain night has no branch here;
        // its status, error text and unchanged files are checked above.
        if (mode.arguments.size() == 2) {
            const auto document = nlohmann::json::parse(result.out);
            EXPECT_EQ(document["ok"], false);
            EXPECT_EQ(document["status"], 1);
            EXPECT_EQ(document["reason"], reason);
            // The document is const, so the key must be present: the areas are an explicit null,
            // not left out.
            EXPECT_EQ(document["areas"], nullptr);
        } else if (!mode.arguments.empty()) {
            EXPECT_TRUE(contains(result.out, "No area was examined")) << result.out;
        }
    }

    // The screens only warn.
    e2e::TempDir screens;
    writeDoor(screens, keptBack);
    const auto show = e2e::runIn(screens.path(), e2e::ksweepPath(), night("2027-01-04 04:30:00", "", {"/S"}));
    EXPECT_EQ(show.status, 0);
    EXPECT_TRUE(contains(show.err, "lies 10,225 days before tonight's 01/04/27")) << show.err;

    // One area posted to within the year is the board's clock: no refusal.
    e2e::TempDir posted;
    std::vector<Area> recent = keptBack;
    // 359 days before 01/04/27, just inside a year. This one date is enough to let the night run,
    // though Idle Hall's are still from 1998.
    recent[1].lastStamp = "01/10/26  10:00";
    writeDoor(posted, recent);
    const auto ran = e2e::runIn(posted.path(), e2e::ksweepPath(), night("2027-01-04 04:30:00"));
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(contains(ran.out, "Removing Idle Hall...")) << ran.out;
}

TEST(YearWindow, AreasThatCannotBeCountedAreAWarning)
{
    // Moved to a clock 33 years back: the board's stored 1998 dates lie
    // after tonight's 01/04/94.
    e2e::TempDir dir;
    // Two different failures: area 1 has a well-formed date that lies ahead of the clock, area 2 a
    // creation date that cannot be read. Neither has a user record.
    writeDoor(dir,
              {{1, "Ann", "Idle Hall", "060198", "12/30/98  20:00", ""}, {2, "Bob", "Bad Date", "1/5/96", "", ""}});
    const auto result =
        e2e::runIn(dir.path(), e2e::ksweepPath(), night("2027-01-04 04:30:00", "-33y", {"--dry-run", "--json"}));
    EXPECT_EQ(result.status, 0);
    // Areas are named by letter, a for number 1 and b for number 2, each with its own reason.
    const std::string warning = "KSWEEP20: 2 areas kept as a date could not be counted (\"Invalid Dates!!\"): a Idle "
                                "Hall: 12/30/98 lies after today; b Bad Date: \"1/5/96\" is no date; see KSWEEP20(1), "
                                "DATES";
    EXPECT_EQ(result.err, warning + "\n");
    const auto document = nlohmann::json::parse(result.out);
    // A warning turns ok to false while the exit status stays 0, so a script that reads only the
    // status would miss it.
    EXPECT_EQ(document["ok"], false);
    EXPECT_EQ(document["warnings"], nlohmann::json::array({warning}));
    EXPECT_EQ(document["totals"]["datesNotCountable"], 2);

    // The first run was a dry run, so this one meets the same door and must count the same two
    // areas.
    const auto text = e2e::runIn(dir.path(), e2e::ksweepPath(), night("2027-01-04 04:30:00", "-33y", {"--dry-run"}));
    // The 2 kept and 14 vacant areas add up to the 16 of the door.
    EXPECT_TRUE(contains(text.out, "0 areas would be freed, 2 kept (2 not countable), 14 vacant")) << text.out;
}

TEST(YearWindow, AValueThatIsNeitherWindowEndsEveryRunBeforeAnyFile)
{
    // Starts with the quote that closes the value, so both programs' messages are built as name,
    // value and this text.
    const std::string neither =
        "' is neither 1994-1999 (the door's years) nor 1994-2093 (00 to 93 read as 2000 to 2093)\n";
    // Near misses: a window with another end, a single year, inner or trailing spaces, a valid
    // window with a letter after it. Only the exact text is accepted. Each is paired with a
    // different way of starting KSWEEP20.
    const struct {
        std::string value;
        std::vector<std::string> arguments;
    } cases[] = {
        {"1994-2000", {}},
        {"2093", {"/S"}},
        {"yes", {"/C"}},
        {"1994 - 2093", {"/H"}},
        {"1994-2093 ", {"--dry-run"}},
        {"1994-1999x", {"--report", "--json"}},
        {"1999", {"--set-journal-aside"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        e2e::TempDir dir;
        writeDoor(dir, {{1, "Ann", "Idle Hall", "060126", "11/01/26  20:00", "010327"}});
        const auto before = dir.contents();
        e2e::RunOptions options = night("2027-01-04 04:30:00", "", c.arguments, c.value);
        options.input = "30\n0\nn";
        const auto result = e2e::runIn(dir.path(), e2e::ksweepPath(), options);
        // 2 marks a bad setting, apart from the 1 of a night refused over its clock.
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "KSWEEP20: KESTLE_YEARS='" + c.value + neither);
        // Even this early end must give a JSON caller a document it can parse; the other modes
        // print nothing on standard output.
        if (c.arguments.size() == 2) {
            const auto document = nlohmann::json::parse(result.out);
            EXPECT_EQ(document["ok"], false);
            EXPECT_EQ(document["status"], 2);
        } else {
            EXPECT_EQ(result.out, "");
        }
        EXPECT_EQ(dir.contents(), before);

        // ksdump reads the same variable and must refuse it in the same words, under its own name.
        const auto dump = e2e::runIn(dir.path(), KSDUMP_PATH, night("2027-01-04 04:30:00", "", {}, c.value));
        EXPECT_EQ(dump.status, 2);
        EXPECT_EQ(dump.err, "ksdump: KESTLE_YEARS='" + c.value + neither);
        EXPECT_EQ(dump.out, "");
    }
    // The long options that read no date still answer.
    e2e::TempDir dir;
    // No door is written here and the value is a bad one, so --version has to answer before either
    // is looked at.
    const auto version =
        e2e::runIn(dir.path(), e2e::ksweepPath(), night("2027-01-04 04:30:00", "", {"--version"}, "no"));
    EXPECT_EQ(version.status, 0);
}

TEST(YearWindow, KsdumpGivesEachDoorDateItsIsoFormInTheWindowInForce)
{
    e2e::TempDir dir;
    // One area with dates from 2026 and 2027, one with dates from the 1990s: only the first
    // depends on the window.
    writeDoor(dir, {{1, "Ann", "Idle Hall", "060126", "11/01/26  20:00", "010327"},
                    {2, "Bob", "Old Oak", "060196", "03/04/96  10:00", "123199"}});
    // The empty string leaves KESTLE_YEARS unset, so the same door is read under both windows.
    for (const std::string years : {"1994-2093", ""}) {
        SCOPED_TRACE(years);
        const bool opened = !years.empty();
        const auto glance = e2e::runIn(dir.path(), KSDUMP_PATH, night("2027-01-04 04:30:00", "", {"--json"}, years));
        ASSERT_EQ(glance.status, 0) << glance.err;
        // The element is copied out; a reference would dangle, as the parsed document is gone
        // after this statement.
        const auto door = nlohmann::json::parse(glance.out)["door"];
        // Outside the window, 26 has no year to stand for, so the ISO form is null while the dump
        // still succeeds.
        EXPECT_EQ(door["areas"][0]["createdIso"], opened ? nlohmann::json("2026-06-01") : nlohmann::json());
        EXPECT_EQ(door["areas"][0]["base"]["lastStampIso"], opened ? nlohmann::json("2026-11-01") : nlohmann::json());
        EXPECT_EQ(door["areas"][1]["createdIso"], "1996-06-01");
        EXPECT_EQ(door["areas"][1]["base"]["lastStampIso"], "1996-03-04");

        const auto users =
            e2e::runIn(dir.path(), KSDUMP_PATH, night("2027-01-04 04:30:00", "", {"--json", "user.dat"}, years));
        ASSERT_EQ(users.status, 0) << users.err;
        const auto listed = nlohmann::json::parse(users.out)["files"][0]["users"];
        // Ann's 010327 becomes 2027-01-03 only with the window open; Bob's 123199 is 1999-12-31 in
        // both.
        EXPECT_EQ(listed[0]["lastCallIso"], opened ? nlohmann::json("2027-01-03") : nlohmann::json());
        EXPECT_EQ(listed[1]["lastCallIso"], "1999-12-31");
    }
}
