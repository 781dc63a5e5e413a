/*
 * Runs the sweep program on a door built in memory and compares whole screens, JSON values and
 * directory contents. A test fills a TestHost's files, passes the host to ksweep::runKsweepProgram
 * and reads back the exit status, the console and the files. Two tests run a pair of hosts with
 * the same starting files: the dry run's screen must equal the night's, and its forecast must
 * match what the night did. The expected days, areas and files follow from writeDoor, so a change
 * there reaches the table, the JSON and the totals together.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ksweep/ksweep_program.h"
#include "platform/cp437.h"
#include "platform/letter_case.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;

namespace {

// One area for each thing the report tells apart, on 5 March 1996 with 30
// inactive days and a maximum age of 60.
void writeDoor(MemoryDirectory &files)
{
    // Areas are numbered from 1 here and shown as letters a to p, so the seven numbers not set
    // below are the vacant j to p. The number after an area's name is repeated in message() for
    // the same area; those given 0 get no message file.
    Door door;
    door.settings.maxDays = 60;
    // The days to 5 March come out with 28 for February: 11 left in January + 28 + 5 = 44 since
    // 01/20/96. That is above 30, so area a is freed although Ann called the day before. Area b is
    // the reverse case: a message one day old, but a last call 30 + 28 + 5 = 63 days back.
    door.area(1, "Ann", "Idle Hall", 4, "020196");
    door.area(2, "Bob", "Busy Bee", 7, "020196");
    // Message and call are both recent, so it is the 63 days since creation, above the maximum age
    // of 60, that free this area.
    door.area(3, "Cat", "Old Oak", 2, "010196");
    // Dan gets no user record and the area no message. The creation date then stands in for the
    // last message, 4 days back, and the missing owner record alone does not free the area.
    door.area(4, "Dan", "Fresh Start", 0, "030196");
    door.area(5, "Eve", "Bad Date", 0, "010193");
    door.area(6, "Fay", "Guarded", 0, "010190");
    // The exemptions are indexed from 0, so entry 5 is area 6. Its creation year, 1990, could not
    // be counted either, yet the report says protected and the warning does not name it.
    door.settings.exempt[5] = 1;
    door.area(7, "none", "Abandoned!");
    door.area(8, "none", "Orphan");
    door.area(9, "Gus", "offline");
    door.user("Ann", "030496");
    door.user("Bob", "010196");
    door.user("Cat", "030596");
    door.user("Eve", "");
    door.writeTo(files);
    files.put("msga.dat", message(4, "01/20/96  10:00"));
    files.put("msgb.dat", message(7, "03/04/96  10:00"));
    files.put("msgc.dat", message(2, "03/04/96  10:00"));
    files.put("privatea.dat", "p");
    files.put("node.7", "");
}

// Area e's creation date, 01/01/93, keeps it: a monitor is told.
const std::string badDateWarning = "KSWEEP20: 1 area kept as a date could not be counted (\"Invalid Dates!!\"): "
                                   "e Bad Date: 01/01/93 lies outside 1994-1999; see KSWEEP20(1), DATES";

} // namespace

TEST(DryRun, ShowsTheNightsScreenAndWhatDecidedEachAreaWithoutChangingAFile)
{
    TestHost preview;
    writeDoor(preview.files);
    const auto before = preview.files.contents();
    ASSERT_EQ(ksweep::runKsweepProgram(preview.host, "--dry-run", "1"), 0);
    EXPECT_EQ(preview.files.contents(), before);
    EXPECT_EQ(preview.console.errors, std::vector<std::string>{badDateWarning});

    TestHost night;
    writeDoor(night.files);
    ASSERT_EQ(ksweep::runKsweepProgram(night.host, "", "1"), 0);
    // The very same screen, then the report.
    const std::string &report = preview.console.transcript;
    // With position 0, rfind can match at index 0 alone, so this tests that the report begins with
    // the night's whole screen. It has to stop the test on failure: the substr below cuts at that
    // length and would throw on a shorter transcript.
    ASSERT_EQ(report.rfind(night.console.transcript, 0), 0u);
    EXPECT_EQ(night.console.transcript.find("Dry run"), std::string::npos);

    // One line per area in use, the vacant slots on one, then the files
    // and the summary.
    EXPECT_EQ(report.substr(night.console.transcript.size()),
              "Dry run in /memory/door: no file was created, written or deleted.\n"
              "\n"
              "   Name         Owner  Last message  Last call    Created      Verdict\n"
              "a  Idle Hall    Ann    01/20/96 44   03/04/96  1  02/01/96     freed: idle\n"
              "b  Busy Bee     Bob    03/04/96  1   01/01/96 63  02/01/96     freed: idle\n"
              "c  Old Oak      Cat    03/04/96  1   03/05/96  0  01/01/96 63  freed: age\n"
              "d  Fresh Start  Dan    03/01/96  4c  no user      03/01/96  4  kept\n"
              "e  Bad Date     Eve    01/01/93  ?c  no call      01/01/93  ?  not countable\n"
              "f  Guarded      Fay    -             -            01/01/90     protected\n"
              "g  Abandoned!   none   -             -            03/05/96     abandoned\n"
              "h  Orphan       none   -             -            03/05/96     owner none\n"
              "i  offline      Gus    -             -            03/05/96     offline\n"
              "Vacant: j k l m n o p\n"
              "c: no message: counted from the creation date\n"
              "\n"
              "Files the night would change: main.dat, msga.dat, msgb.dat, msgc.dat\n"
              "Files the night would create: log.txt\n"
              "Files the night would delete: node.7, privatea.dat\n"
              "3 areas would be freed, 6 kept (1 not countable), 7 vacant\n");

    // The files listed are the ones the real night changed.
    const auto after = night.files.contents();
    for (const char *name : {"main.dat", "msga.dat", "msgb.dat", "msgc.dat"})
        EXPECT_NE(after.at(name), before.at(name)) << name;
    EXPECT_TRUE(after.count("log.txt") && !after.count("node.7") && !after.count("privatea.dat"));
    // log.txt is added while node.7 and privatea.dat go: 1 - 2 = -1. The size catches an extra
    // file that the report did not list.
    EXPECT_EQ(after.size(), before.size() - 1);
}

// The 560 bytes are taken as 8 records of 70, which the program refuses, so it ends with status 1
// before looking at an area. The report still appears and lists the log.txt the night would
// create, while the dry run creates none.
TEST(DryRun, AtTheVersionGuardTheReportSaysNoAreaWasExamined)
{
    TestHost t;
    t.files.put("main.dat", std::string(8 * 70, '\x01'));
    // The night's end, after the report.
    ASSERT_EQ(ksweep::runKsweepProgram(t.host, "--dry-run", "1"), 1);
    EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSWEEP20: main.dat is in the previous version's layout (8 "
                                                         "records of 70 bytes); run KSLIFT20 first"});
    EXPECT_EQ(t.clock.waits, std::vector<int>{5000}); // waits are not shortened
    EXPECT_NE(t.console.transcript.find("No area was examined: the night ends before its area pass.\n\n"
                                        "Files the night would change: none\n"
                                        "Files the night would create: log.txt\n"
                                        "Files the night would delete: none\n"),
              std::string::npos);
    EXPECT_FALSE(t.files.has("log.txt"));
}

namespace {

// The result begins with head itself, and is empty when head is missing, so a caller can tell that
// no report was printed.
std::string afterScreen(const std::string &transcript, const std::string &head)
{
    const auto at = transcript.find(head);
    return at == std::string::npos ? "" : transcript.substr(at);
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The door above with its names as a DOS machine leaves them, and a
// directory where the night would delete a busy flag.
void writeDosDoor(MemoryDirectory &files)
{
    writeDoor(files);
    for (const char *name : {"main.dat", "msga.dat", "node.7"}) {
        // The bytes are copied out before the old name is erased. The optional from get() is read
        // without a test, so these names must be ones writeDoor has put.
        const std::string bytes = *files.get(name);
        files.erase(name);
        files.put(platform::uppered(name), bytes);
    }
    files.putSpecial("C.BSY", MemoryDirectory::Kind::directory);
}

// Control codes become glyphs too, so each line is converted without its newline, which is then
// added back; otherwise the line ends would break the JSON. Text behind the last newline is
// dropped. The parser throws on other lines around the document, which is how a caller learns that
// it stands alone.
nlohmann::json documentOf(const std::string &transcript)
{
    std::string shown;
    for (std::size_t start = 0, end; (end = transcript.find('\n', start)) != std::string::npos; start = end + 1)
        shown += platform::cp437ToUtf8(transcript.substr(start, end - start)) + "\n";
    return nlohmann::json::parse(shown);
}

} // namespace

// --report is the night itself, then the dry run's report of what it did:
// the same areas, the same files, in the past tense.
TEST(NightReport, TellsWhatTheNightDidAsTheDryRunToldWhatItWould)
{
    TestHost preview;
    writeDosDoor(preview.files);
    ASSERT_EQ(ksweep::runKsweepProgram(preview.host, "--dry-run", "1"), 0);
    TestHost night;
    writeDosDoor(night.files);
    const auto before = night.files.contents();
    ASSERT_EQ(ksweep::runKsweepProgram(night.host, "--report", "1"), 0);
    EXPECT_NE(night.files.contents(), before);
    EXPECT_EQ(night.console.errors, std::vector<std::string>{badDateWarning});

    const std::string would = afterScreen(preview.console.transcript, "Dry run in ");
    const std::string did = afterScreen(night.console.transcript, "Report of the night in ");
    ASSERT_FALSE(would.empty());
    EXPECT_EQ(night.console.transcript.substr(0, night.console.transcript.size() - did.size()),
              preview.console.transcript.substr(0, preview.console.transcript.size() - would.size()));
    std::string expected = replaced(would, "Dry run in /memory/door: no file was created, written or deleted.",
                                    "Report of the night in /memory/door:");
    // Adding d gives the past tense: "would change:" becomes "changed:". A phrase that is not
    // found leaves the text as it was, so a changed wording shows up in the comparison below.
    for (const char *verb : {"change", "create", "delete"})
        expected = replaced(expected, std::string("would ") + verb + ":", std::string(verb) + "d:");
    expected = replaced(expected, "Would not be deleted", "Not deleted");
    expected = replaced(expected, "would be freed", "freed");
    EXPECT_EQ(did, expected);
    // log.txt is made in the letter case of MAIN.DAT.
    EXPECT_NE(would.find("Files the night would change: MAIN.DAT, MSGA.DAT, msgb.dat, msgc.dat\n"
                         "Files the night would create: LOG.TXT\n"
                         "Files the night would delete: NODE.7, privatea.dat\n"
                         "Would not be deleted (not a file): C.BSY\n"),
              std::string::npos)
        << would;
}

TEST(NightReport, WithJsonStandardOutputIsTheDocumentAlone)
{
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "report");
        TestHost t;
        writeDosDoor(t.files);
        const std::vector<std::string> arguments = {dryRun ? "--dry-run" : "--report", "--json"};
        ASSERT_EQ(ksweep::runKsweepProgram(t.host, arguments, "9.8.7"), 0);
        EXPECT_EQ(t.console.errors, std::vector<std::string>{badDateWarning});
        EXPECT_EQ(t.console.clears, 0); // no screen at all
        const nlohmann::json report = documentOf(t.console.transcript);

        EXPECT_EQ(report["program"], "KSWEEP20");
        EXPECT_EQ(report["version"], "9.8.7");
        EXPECT_EQ(report["format"], 1);
        // The exit status is 0, yet ok is false, as a warning is on record.
        EXPECT_EQ(report["ok"], false);
        EXPECT_EQ(report["status"], 0);
        EXPECT_EQ(report["reason"], nullptr);
        EXPECT_EQ(report["warnings"], nlohmann::json::array({badDateWarning}));
        // The host's own time, whatever the board's clock says.
        EXPECT_EQ(report["startedAt"], "2025-12-25T00:00:00Z");
        EXPECT_EQ(report["endedAt"], "2025-12-25T00:00:00Z");
        EXPECT_EQ(report["dryRun"], dryRun);
        EXPECT_EQ(report["directory"], "/memory/door");
        EXPECT_EQ(report["date"], "030596");
        EXPECT_EQ(report["dateIso"], "1996-03-05");
        EXPECT_EQ(report["recovery"], nullptr);
        // The areas are indexed up to 15 below without a check, so a shorter list must stop the
        // test here.
        ASSERT_EQ(report["areas"].size(), 16u);
        EXPECT_EQ(report["areas"][0], nlohmann::json::parse(R"({
            "area": "a", "name": "Idle Hall", "owner": "Ann", "examined": true, "notExamined": null,
            "created": "020196", "createdIso": "1996-02-01",
            "lastMessage": {"date": "012096", "dateIso": "1996-01-20", "days": 44, "source": "lastMessage"},
            "lastCall": {"check": "counted", "date": "030496", "dateIso": "1996-03-04", "days": 1},
            "creation": null, "verdict": "freedForInactivity"})"));
        EXPECT_EQ(report["areas"][2]["creation"],
                  nlohmann::json::parse(R"({"date": "010196", "dateIso": "1996-01-01", "days": 63})"));
        EXPECT_EQ(report["areas"][2]["verdict"], "freedAtMaximumAge");
        EXPECT_EQ(report["areas"][3]["lastCall"],
                  nlohmann::json::parse(R"({"check": "noSuchUser", "date": null, "dateIso": null, "days": null})"));
        EXPECT_EQ(report["areas"][4]["lastMessage"],
                  nlohmann::json::parse(
                      R"({"date": "010193", "dateIso": "1993-01-01", "days": null, "source": "creationNoMessage"})"));
        EXPECT_EQ(report["areas"][4]["verdict"], "datesNotCountable");
        EXPECT_EQ(report["areas"][5]["notExamined"], "protected");
        EXPECT_EQ(report["areas"][5]["lastMessage"], nullptr);
        EXPECT_EQ(report["areas"][15]["notExamined"], "vacant");
        EXPECT_EQ(report["areas"][15]["name"], "\u00A0");
        // Areas a to e were examined: 2 + 1 freed and 2 kept, with e counted both as kept and as
        // not countable. Areas f to i and the 7 vacant slots make 11. The text report's 6 kept are
        // these 2 plus f to i.
        EXPECT_EQ(report["totals"], nlohmann::json::parse(R"({
            "examined": 5, "freedForInactivity": 2, "freedAtMaximumAge": 1, "kept": 2, "datesNotCountable": 1,
            "notExamined": 11, "vacant": 7})"));
        EXPECT_EQ(report["files"], nlohmann::json::parse(R"({
            "changed": ["MAIN.DAT", "MSGA.DAT", "msgb.dat", "msgc.dat"], "created": ["LOG.TXT"],
            "deleted": ["NODE.7", "privatea.dat"], "notDeleted": ["C.BSY"]})"));
    }
}

TEST(NightReport, TheSummarySaysOneAreaInTheSingular)
{
    for (const bool dryRun : {true, false}) {
        TestHost t;
        Door door;
        door.area(1, "Ann", "Idle Hall", 4, "020196");
        door.writeTo(t.files);
        t.files.put("msga.dat", message(4, "01/20/96  10:00"));
        ASSERT_EQ(ksweep::runKsweepProgram(t.host, dryRun ? "--dry-run" : "--report", "1"), 0);
        // The leading newline pins the start of the line, so that a count such as 11 cannot pass
        // for 1.
        const std::string summary =
            dryRun ? "\n1 area would be freed, 0 kept, 15 vacant\n" : "\n1 area freed, 0 kept, 15 vacant\n";
        EXPECT_TRUE(t.console.transcript.ends_with(summary)) << t.console.transcript;
    }
}
