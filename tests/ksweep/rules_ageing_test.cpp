/*
 * Checks when an area in use is freed, by running the program over small doors whose today is 5
 * March 1996 and reading main.dat, log.txt and the screen afterwards. The inactivity rule looks at
 * the last message and the owner's last call, the age rule at the created date; the tests set the
 * other dates to recent ones so that a single date decides. Most run a whole night, while those
 * for one function load a door through LoadedRun and call the rules directly. Dates that cannot be
 * counted must leave a line and free nothing, and failed reads must end the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ksweep/day_count.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;
using ksweep::countDays;

namespace {

// Days before 5 March 1996, as the door writes them.
const std::string day30 = "020396";
const std::string day31 = "020296";
const std::string yesterday = "030496";

// Turns the door's six digits into a message stamp: "020296" becomes "02/02/96  12:00". The input
// must have all six, as the pieces are cut by position.
std::string stampOf(const std::string &compact)
{
    return compact.substr(0, 2) + "/" + compact.substr(2, 2) + "/" + compact.substr(4, 2) + "  12:00";
}

// Area 2, "Quiet Place", run by Some Owner.
Door ownedDoor(const std::string &createdOn = today)
{
    // Has no user and no message base, so the owner counts as unknown and the inactivity rule
    // falls back on the created date until a test adds more. The message counter is 10, so a
    // removal's notice is number 11.
    Door door;
    door.area(2, "Some Owner", "Quiet Place", 10, createdOn);
    return door;
}

bool freed(const TestHost &t)
{
    return freedInMainDat(t.files, 2);
}

} // namespace

TEST(InactivityRule, EitherCountAloneFreesAndThirtyDaysKeep)
{
    // The calendar has 31 days from 3 February to 5 March 1996, a leap year; the count asserted is
    // 30, without the 29th. Dates for new cases have to be worked out the same way.
    ASSERT_EQ(countDays(day30, today), 30);
    ASSERT_EQ(countDays(day31, today), 31);
    const struct {
        const char *name;
        std::string lastMessage;
        std::string lastCall; // empty: the owner has no record
        bool freed;
    } cases[] = {
        {"message 31 days old, owner called yesterday", day31, yesterday, true},
        {"owner called 31 days ago, message yesterday", yesterday, day31, true},
        {"30 days on both counts", day30, day30, false},
        {"message 30 days old, owner unknown", day30, "", false},
        {"message 31 days old, owner unknown", day31, "", true},
    };
    for (const auto &c : cases) {
        Door door = ownedDoor();
        // An idle caller who owns nothing: user.dat is never empty, so "owner unknown" means a
        // search that finds no match, and this 31-day-old call must not be taken for the owner's.
        door.user("Somebody Else", day31);
        if (!c.lastCall.empty())
            door.user("Some Owner", c.lastCall);
        TestHost t;
        door.writeTo(t.files);
        t.files.put("msgb.dat", message(10, stampOf(c.lastMessage)));
        EXPECT_EQ(runKsweep(t), 0) << c.name;
        EXPECT_EQ(freed(t), c.freed) << c.name;
        if (c.freed) {
            EXPECT_EQ(t.files.get("log.txt"), "Quiet Place  removed on 03/05/96 due to inactivity.\r\n") << c.name;
        } else {
            // A kept area leaves no log at all, which also rules out an "Invalid Dates!!" line.
            EXPECT_FALSE(t.files.has("log.txt")) << c.name;
        }
    }
}

TEST(InactivityRule, TheDateComesFromTheFirstRowThatFits)
{
    // In every row only the date the rule must use is 31 days old; every
    // other reading of the files is recent or cannot be counted.
    const std::string recentPlaceholder = message(-1, "030196");
    // A base counts only from one whole record of 1220 bytes, so 600 stray bytes are the same as
    // none. A lone record numbered -1 holds a compact date; otherwise the last record's stamp is
    // read in pieces. Only a stamp that begins with lower-case "none" leads back to the created
    // date. The "None" and empty rows have an old created date, so falling back there would
    // wrongly free the area.
    const struct {
        const char *name;
        bool present;
        std::string base;
        std::string created;
        bool freed;
        int invalidLines;
    } cases[] = {
        {"no message file: the created date", false, "", day31, true, 0},
        {"no record: the created date", true, "", day31, true, 0},
        {"a stray part of a record: the created date", true, std::string(600, 'x'), day31, true, 0},
        {"lone placeholder: its stamp's first six characters", true, message(-1, day31 + "  12:00"), today, true, 0},
        {"lone record numbered 5: the stamp's date pieces", true, message(5, stampOf(day31)), today, true, 0},
        {"number -1 followed by more: the last stamp's pieces", true, recentPlaceholder + message(1, stampOf(day31)),
         today, true, 0},
        {"last stamp none: the created date", true, message(4, stampOf(today)) + message(5, "none"), day31, true, 0},
        {"last stamp beginning with none: the created date", true, message(5, "none given"), day31, true, 0},
        {"last stamp None (case counts): no date", true, message(5, "None"), day31, false, 1},
        {"empty last stamp: no date", true, message(4, stampOf(today)) + message(5, ""), day31, false, 1},
        {"a placeholder date that cannot be counted", true, message(-1, "13xx93"), today, false, 1},
    };
    for (const auto &c : cases) {
        TestHost t;
        ownedDoor(c.created).writeTo(t.files);
        if (c.present)
            t.files.put("msgb.dat", c.base);
        EXPECT_EQ(runKsweep(t), 0) << c.name;
        EXPECT_EQ(freed(t), c.freed) << c.name;
        EXPECT_EQ(countOf(t.console.transcript, "Invalid Dates!!\n"), c.invalidLines) << c.name;
    }
}

TEST(InactivityRule, AnUnopenableBaseCountsFromTheCreatedDate)
{
    TestHost t;
    ownedDoor(day31).writeTo(t.files);
    // Today's message would keep the area if it could be read, so being freed proves that the
    // created date was used.
    t.files.put("msgb.dat", message(5, stampOf(today)));
    t.files.failOn(Op::open, "msgb.dat", 0, 2); // the rule's two opens
    EXPECT_EQ(runKsweep(t), 0);
    EXPECT_TRUE(freed(t));
    // Freed by the inactivity rule, whose texts the removal took.
    EXPECT_EQ(t.files.get("log.txt"), "Quiet Place  removed on 03/05/96 due to inactivity.\r\n");
    // The opens that fail are used up by the rule, so the removal can open the base: the old
    // record stays and the notice follows it.
    EXPECT_EQ(t.files.get("msgb.dat")->size(), 2u * 1220u);
}

TEST(OwnerCallDays, TheLastMatchingRecordCounts)
{
    // A later match replaces an earlier one even when its call is empty, which counts as 0 days.
    // -1 marks a date that cannot be counted: 1993 lies before the years accepted, and 6 March is
    // after today.
    const struct {
        const char *name;
        std::vector<std::pair<std::string, std::string>> users;
        std::int16_t days;
        bool invalidLine;
    } cases[] = {
        {"one match", {{"Some Owner", yesterday}}, 1, false},
        {"no match", {{"Other One", day31}}, 0, false},
        {"a match with no call known", {{"Some Owner", ""}}, 0, false},
        {"the later of two", {{"Some Owner", yesterday}, {"Other One", today}, {"Some Owner", day31}}, 31, false},
        {"the later one empty wins", {{"Some Owner", day31}, {"Some Owner", ""}}, 0, false},
        {"letter case counts", {{"some owner", day31}, {"Some Owner ", day31}}, 0, false},
        {"a date that cannot be counted", {{"Some Owner", "022893"}}, -1, true},
        {"a call after today", {{"Some Owner", "030696"}}, -1, true},
    };
    for (const auto &c : cases) {
        Door door = ownedDoor();
        for (const auto &[name, call] : c.users)
            door.user(name, call);
        LoadedRun loaded(door);
        // A value no case expects, so a call that never sets it cannot pass.
        std::int16_t days = 99;
        EXPECT_EQ(loaded.run([&] { days = loaded.rules().ownerCallDays(2, loaded.areas.row(2)).days(); }), 0) << c.name;
        EXPECT_EQ(days, c.days) << c.name;
        EXPECT_EQ(loaded.t.files.has("log.txt"), c.invalidLine) << c.name;
    }
}

TEST(OwnerCallDays, WithoutUsersAtStartUpUserDatIsNeverOpened)
{
    LoadedRun loaded(ownedDoor());
    loaded.t.files.put("user.dat", Door{}.usersDat()); // appeared after start-up
    // The index of the last user found at start-up; -1 means there were none. With user.dat now
    // present an open would succeed, so only the list of touched files can show that it was not
    // tried.
    loaded.lastUserIndex = -1;
    std::vector<std::string> touched;
    loaded.t.files.beforeOperation = [&](Op, const std::string &name) { touched.push_back(name); };
    std::int16_t days = 99;
    EXPECT_EQ(loaded.run([&] { days = loaded.rules().ownerCallDays(2, loaded.areas.row(2)).days(); }), 0);
    EXPECT_EQ(days, 0);
    EXPECT_TRUE(touched.empty());
}

TEST(OwnerCallDays, ReadsBeyondSixteenBitsOfRecords)
{
    // The owner's only record is number 39999: a count cut to 16 bits would
    // read as negative and skip the check.
    Door door = ownedDoor();
    UserRecord other;
    other.displayName = "Other One";
    other.lastCall = today;
    const std::string otherBytes = other.encode();
    std::string users;
    users.reserve(40000 * otherBytes.size());
    // Fills records 0 to 39998, which makes the owner's 39999. Cut to 16 signed bits that is 39999
    // - 65536 = -25537.
    for (int n = 0; n < 39999; ++n)
        users += otherBytes;
    UserRecord owner;
    owner.displayName = "Some Owner";
    owner.lastCall = day31;
    users += owner.encode();

    TestHost t;
    door.writeTo(t.files);
    t.files.put("user.dat", users);
    // Today's message rules out the message count, so the area can be freed only through the
    // owner's record.
    t.files.put("msgb.dat", message(10, stampOf(today)));
    EXPECT_EQ(runKsweep(t), 0);
    EXPECT_EQ(t.files.get("log.txt"), "Quiet Place  removed on 03/05/96 due to inactivity.\r\n");
}

TEST(AgeRule, MoreThanMaxDaysFreesWithTheAgeReason)
{
    // Like the 30-day test, this count leaves out 29 February. One day later, 5 December, gives
    // 90, which is not more than maxDays and keeps the area.
    ASSERT_EQ(countDays("120495", today), 91);
    const struct {
        const char *created;
        bool freed;
    } cases[] = {{"120495", true}, {"120595", false}};
    for (const auto &c : cases) {
        Door door = ownedDoor(c.created);
        door.settings.inactiveDays = 0; // the age rule alone
        door.settings.maxDays = 90;
        TestHost t;
        door.writeTo(t.files);
        EXPECT_EQ(runKsweep(t), 0) << c.created;
        EXPECT_EQ(freed(t), c.freed) << c.created;
        // The age rule's reason in the log line and the notice.
        if (c.freed) {
            EXPECT_EQ(t.files.get("log.txt"), "Quiet Place  removed on 03/05/96  Maximum Days Exceeded!\r\n");
            // The door had no base, so the file is the notice alone, numbered one above the area's
            // counter of 10.
            EXPECT_EQ(t.files.get("msgb.dat"), goldenNotice("Some Owner", true, 11));
        } else {
            EXPECT_FALSE(t.files.has("log.txt")) << c.created;
        }
    }
}

TEST(AgeRule, ARemovalThatEndsTheRunLeavesTheAreaInUse)
{
    Door door = ownedDoor("120495");
    door.settings.inactiveDays = 0;
    door.settings.maxDays = 90;
    TestHost t;
    door.writeTo(t.files);
    // log.txt does not exist yet, so the removal must create it, and it does so before main.dat is
    // changed. Failing here therefore leaves the area's record in use.
    t.files.failOn(Op::create, "log.txt");
    EXPECT_EQ(runKsweep(t), 1);
    EXPECT_FALSE(freed(t));
    EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSWEEP20: cannot create log.txt: Input/output error"});
}

TEST(LogInvalidDates, ScreenLineAndLogLineWithTheUpperCaseLetter)
{
    Door door;
    LoadedRun loaded(door);
    loaded.t.files.put("log.txt", "earlier\r\n");
    // The letter is the area number counted from A: 1 is A, 3 is C, 16 is P.
    for (int area : {1, 3, 16})
        EXPECT_EQ(loaded.run([&] { loaded.rules().logInvalidDates(area); }), 0);
    EXPECT_EQ(loaded.t.console.transcript, "Invalid Dates!!\nInvalid Dates!!\nInvalid Dates!!\n");
    EXPECT_EQ(loaded.t.console.colourOf(1, 1, 15), common::colour::lightBlue);
    EXPECT_EQ(loaded.t.files.get("log.txt"), "earlier\r\n"
                                             "Invalid Dates!! (A)  03/05/96\r\n"
                                             "Invalid Dates!! (C)  03/05/96\r\n"
                                             "Invalid Dates!! (P)  03/05/96\r\n");

    // With the file gone the next line needs a create, which is the operation set to fail; an
    // existing log would only be appended to.
    loaded.t.files.erase("log.txt");
    loaded.t.files.failOn(Op::create, "log.txt");
    EXPECT_EQ(loaded.run([&] { loaded.rules().logInvalidDates(3); }), 1);
    // The transcript runs on from the three calls above: four lines of 16 characters, newline
    // included.
    EXPECT_EQ(loaded.t.console.transcript.size(), 4u * 16u); // the screen line came first
}

TEST(AreaRules, ABadCreatedDateIsReportedByEachRuleAndFreesNothing)
{
    // Both rules read this created date, the inactivity rule because there is no base, so two
    // equal lines are expected. The owner's call of yesterday can be counted and adds none.
    Door door = ownedDoor("010193");
    door.settings.maxDays = 90;
    door.user("Some Owner", yesterday);
    TestHost t;
    door.writeTo(t.files);
    EXPECT_EQ(runKsweep(t), 0);
    EXPECT_EQ(t.files.get("log.txt"), "Invalid Dates!! (B)  03/05/96\r\n"
                                      "Invalid Dates!! (B)  03/05/96\r\n");
    EXPECT_EQ(t.files.get("main.dat"), door.mainDat());
}

TEST(AreaRules, OutsideTheYearsNinetyFourToNinetyNineNothingIsFreed)
{
    Door door;
    door.settings.maxDays = 10;
    door.area(1, "Old Timer", "First", 1, "010194");
    door.area(2, "Some Owner", "Second", 1, "010196");
    door.user("Old Timer", "010194");
    TestHost t;
    door.writeTo(t.files);
    // The stored dates are fine; it is today that falls outside the range. Every count therefore
    // fails, even for area 1, which would be years overdue.
    t.clock.time = {2000, 1, 2, 3, 4};
    EXPECT_EQ(runKsweep(t), 0);
    // Message date, owner's call and creation date of area 1; area 2 has no
    // known call.
    EXPECT_EQ(t.files.get("log.txt"), "Invalid Dates!! (A)  01/02/00\r\n"
                                      "Invalid Dates!! (A)  01/02/00\r\n"
                                      "Invalid Dates!! (A)  01/02/00\r\n"
                                      "Invalid Dates!! (B)  01/02/00\r\n"
                                      "Invalid Dates!! (B)  01/02/00\r\n");
    EXPECT_EQ(t.files.get("main.dat"), door.mainDat());
    EXPECT_EQ(t.console.transcript.find("Removing"), std::string::npos);
}

TEST(AreaRules, FailedReadsAndALostUserFileEndTheNight)
{
    // `skip` lets that many operations pass first: user.dat is opened once at start-up, so the
    // second open is the rule's. Unlike a base that cannot be opened, one that opens but cannot be
    // sized or read ends the run.
    const struct {
        const char *name;
        Op op;
        const char *file;
        int skip;
    } cases[] = {
        {"user.dat gone since start-up", Op::open, "user.dat", 1},
        {"user.dat read error", Op::read, "user.dat", 0},
        {"message base size cannot be taken", Op::size, "msgb.dat", 0},
        {"message base read error", Op::read, "msgb.dat", 0},
    };
    for (const auto &c : cases) {
        Door door = ownedDoor(day31);
        door.user("Some Owner", day31);
        // Area 5 is overdue as well, so an unchanged main.dat shows that the night stopped at area
        // 2 and did not go on to the next one.
        door.area(5, "Next Owner", "Never Reached", 1, day31);
        TestHost t;
        door.writeTo(t.files);
        t.files.put("msgb.dat", message(10, stampOf(day31)));
        t.files.put("node.1", "");
        t.files.failOn(c.op, c.file, c.skip);
        EXPECT_EQ(runKsweep(t), 1) << c.name;
        EXPECT_FALSE(t.files.has("log.txt")) << c.name;
        EXPECT_EQ(t.files.get("main.dat"), door.mainDat()) << c.name;
        // node.1 still there and no "Done..." on the screen show that the closing steps of the
        // night were not reached.
        EXPECT_TRUE(t.files.has("node.1")) << c.name;
        EXPECT_EQ(t.console.transcript.find("Done..."), std::string::npos) << c.name;
    }
}
