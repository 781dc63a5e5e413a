/*
 * Runs KSWEEP20 with its configuration option on a small door and checks what ends up in
 * maint.dat. Door writes three files and keeps their contents, so a test can tell saved settings
 * from untouched ones. Answers come through a pipe, from a closed input or as keys in a real
 * terminal. Settings are expected to be stored when the questions have been answered to the end;
 * input that ends earlier must leave the old file as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/records.h"
#include "tests/e2e/program_runner.h"

using common::AreaDateRecord;
using common::AreaRecord;
using common::MaintSettings;

namespace {

const std::string endedLine = "KSWEEP20: input ended; settings not saved\n";
const std::string rule = [] {
    std::string line;
    for (int i = 0; i < 32; ++i)
        line += "\u2500";
    return line;
}();
// Uses rule, which has to be defined above it because both are built at start-up in the order they
// are written.
const std::string header = "\nKestle Maintenance Utility v2.0\n" + rule + "\n";

// Fills a name with blanks to the 36 columns it takes on the protection screen: "Chat Corner" has
// 11 characters and gets 25 blanks. A longer name would be cut.
std::string padded(std::string name)
{
    name.resize(36, ' ');
    return name;
}

// A door of version 2.0 with two listed areas (the second freed, and
// protected so far) and fourteen slots never used.
struct Door {
    e2e::TempDir dir;
    MaintSettings before;
    std::string areas;
    std::string dates;

    Door()
    {
        areas += AreaRecord{"Ann Owner", "Chat Corner", 12}.encode();
        areas += AreaRecord{"none", "Abandoned!", 40}.encode();
        for (int n = 3; n <= 16; ++n)
            areas += AreaRecord{common::vacantMark, common::vacantMark, 0}.encode();
        for (int n = 1; n <= 16; ++n)
            dates += AreaDateRecord{"010196"}.encode();
        // Indexes start at 0, so this is the second area. The tests that save answer the other way
        // round for both areas, which makes a changed exempt list visible.
        before.exempt[1] = 1;
        before.inactiveDays = 30;
        before.maxDays = 0;
        dir.put("main.dat", areas);
        dir.put("main2.dat", dates);
        dir.put("maint.dat", before.encode());
    }

    e2e::RunResult configure(const std::string &input)
    {
        e2e::RunOptions options;
        options.arguments = {"/C"};
        options.input = input;
        return e2e::runIn(dir.path(), e2e::ksweepPath(), options);
    }

    // Nothing but maint.dat may change.
    void expectOthersUntouched() const
    {
        EXPECT_EQ(dir.get("main.dat"), areas);
        EXPECT_EQ(dir.get("main2.dat"), dates);
        // The list of names also catches a temporary or additional file left behind by the
        // program.
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"main.dat", "main2.dat", "maint.dat"}));
    }
};

} // namespace

// The digits need an Enter, but y and n count as soon as they are read: "yn" answers for both
// areas. The fourteen vacant slots are not asked about.
TEST(KsweepConfigure, PipedAnswersAreSaved)
{
    // A pipe may end its lines with LF, CR or CR LF: each is one Enter.
    for (const char *input : {"30\n90\nyn\n", "30\r\n90\r\nyn\r\n", "30\r90\ryn\r"}) {
        SCOPED_TRACE(input);
        Door door;
        const e2e::RunResult result = door.configure(input);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        MaintSettings expected;
        // The y protects the first area. The second stays at its default, since the n withdraws
        // the protection Door had given it.
        expected.exempt[0] = 1;
        expected.inactiveDays = 30;
        expected.maxDays = 90;
        EXPECT_EQ(door.dir.get("maint.dat"), expected.encode());
        door.expectOthersUntouched();
        EXPECT_EQ(result.out, header +
                                  "Enter 0 to disable any function...\n\n"
                                  "A kestle's number of inactive days before being deleted? 30\n" +
                                  header + "Days Before Deleting A Kestle (even if it is Active!)? 90\n" + header +
                                  "Now you have the option of protecting an area from deletion.\n"
                                  "Press Y to make an area Exempt from checking by the maintenance utility.\n\n" +
                                  padded("Chat Corner") + "  (y/N)  Protected from deletion.\n" + padded("Abandoned!") +
                                  "  (y/N)  \nSaving...\n");
    }
}

// Each case stops at a different question. In the second, the 9 is shown but has no Enter; in the
// third, the y went to the first area and the second is still waiting. The line is ended first so
// that later output starts on a new one.
TEST(KsweepConfigure, EndOfInputSavesNothing)
{
    const struct {
        const char *input;
        const char *lastLine; // the unfinished line, ended before the message
    } cases[] = {
        {"", "A kestle's number of inactive days before being deleted? \n"},
        {"30\n9", "Days Before Deleting A Kestle (even if it is Active!)? 9\n"},
        {"30\n90\ny", "  (y/N)  \n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        Door door;
        const e2e::RunResult result = door.configure(c.input);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, endedLine);
        EXPECT_TRUE(result.out.ends_with(c.lastLine)) << result.out;
        EXPECT_EQ(result.out.find("Saving..."), std::string::npos);
        EXPECT_EQ(door.dir.get("maint.dat"), door.before.encode());
        door.expectOthersUntouched();
    }
}

// Asks for a closed standard input instead of an empty pipe, and expects the same message and
// status. The option is given in lower case here, so both spellings must work.
TEST(KsweepConfigure, ClosedInputSavesNothing)
{
    Door door;
    e2e::RunOptions options;
    options.arguments = {"/c"};
    options.closeInput = true;
    const e2e::RunResult result = e2e::runIn(door.dir.path(), e2e::ksweepPath(), options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, endedLine);
    EXPECT_EQ(door.dir.get("maint.dat"), door.before.encode());
}

TEST(KsweepConfigure, InATerminal)
{
    Door door;
    // The terminal's settings before and after, and the program's status.
    const std::string command = "stty -g > stty.before; " + e2e::fakeTimeAssignments() + " " + e2e::ksweepPath() +
                                " /C; echo $? > status; stty -g > stty.after";
    e2e::TerminalSession session(door.dir.path(), command);
    const std::string first = "deleted? ";
    ASSERT_TRUE(session.waitFor("deleted?")) << session.capture(); // the capture drops trailing blanks
    // A cursor key is ignored; Backspace takes back the 5.
    session.sendKeys({"4"});
    ASSERT_TRUE(session.waitFor(first + "4")) << session.capture();
    // Had Left moved the cursor, the 5 would come before the 4 and give 54 instead of 45.
    session.sendKeys({"Left", "5"});
    ASSERT_TRUE(session.waitFor(first + "45")) << session.capture();
    session.sendKeys({"BSpace", "0"});
    ASSERT_TRUE(session.waitFor(first + "40")) << session.capture();
    session.sendKeys({"Enter"});
    const std::string second = "Active!)? ";
    ASSERT_TRUE(session.waitFor("Active!)?")) << session.capture();
    session.sendKeys({"9", "0"});
    ASSERT_TRUE(session.waitFor(second + "90")) << session.capture();
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor("(y/N)")) << session.capture();
    session.sendKeys({"Y"});
    ASSERT_TRUE(session.waitFor("Protected from deletion.")) << session.capture();
    // An Enter alone takes the capital N, so the second area loses its protection as it does with
    // an n.
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitFor("Saving...")) << session.capture();
    // The shell must have ended before the files are read, or stty.after could still be missing or
    // incomplete.
    ASSERT_TRUE(session.waitForExit()) << session.capture();

    EXPECT_EQ(door.dir.get("status"), "0\n");
    MaintSettings expected;
    expected.exempt[0] = 1;
    expected.inactiveDays = 40;
    expected.maxDays = 90;
    EXPECT_EQ(door.dir.get("maint.dat"), expected.encode());
    // Without this check, two missing files would compare equal and the next line would pass with
    // nothing compared.
    ASSERT_TRUE(door.dir.has("stty.before"));
    EXPECT_EQ(door.dir.get("stty.after"), door.dir.get("stty.before"));

    // What stays on the screen: the protection screen in its colours.
    const std::string screen = session.capture(true);
    // The name is light red, the prompt light blue and the answer bright white; the padding
    // belongs to the name's colour.
    EXPECT_NE(screen.find("\x1b[91m" + padded("Chat Corner") + "\x1b[94m  (y/N)  \x1b[97mProtected from deletion."),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("Press \x1b[97mY \x1b[94mto make"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\x1b[97mSaving..."), std::string::npos) << screen;
}
