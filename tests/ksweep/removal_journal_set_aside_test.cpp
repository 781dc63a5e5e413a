// KSWEEP20 --set-journal-aside: the way on from a journal that no longer
// matches the door, shown and renamed, never deleted; one that still
// matches is left for the night.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ksweep/ksweep_program.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;
using testing_doubles::MemoryDirectory;
using testing_doubles::Op;
using testing_doubles::TestHost;

namespace {

using Files = std::map<std::string, std::string>;

// Seventeen bytes with its CR and LF; the sizes expected in the transcript below are counted from
// this length.
const std::string earlierLog = "an earlier line\r\n";

// Area 1 is due although its owner called a day ago, because its last message dates from 01/20/96.
// Area 2 has a message of 03/04/96 and an owner who called today, so it stays, and only files of
// area a change.
void putDoor(MemoryDirectory &files)
{
    Door door;
    door.area(1, "Night Owl", "Chat Corner", 41, "020196");
    door.area(2, "Busy Bee", "Lively", 5, "020196");
    door.user("Night Owl", "030496");
    door.user("Busy Bee", today);
    door.writeTo(files);
    files.put("msga.dat", message(41, "01/20/96  22:15"));
    files.put("msgb.dat", message(5, "03/04/96  10:00"));
    files.put("privatea.dat", "own a");
    files.put("log.txt", earlierLog);
}

// A door whose night was stopped after its log line, its journal left.
void putStoppedDoor(TestHost &t)
{
    putDoor(t.files);
    // The removal's line is already in log.txt when the base is first written, so throwing here
    // leaves the journal and that line behind but no notice in msga.dat.
    t.files.beforeOperation = [](Op op, const std::string &name) {
        if (op == Op::write && name == "msga.dat")
            throw testing_doubles::Stopped{};
    };
    EXPECT_THROW(runKsweep(t), testing_doubles::Stopped);
    // The hook would otherwise stop a later night on the same host at the same write.
    t.files.beforeOperation = nullptr;
    ASSERT_TRUE(t.files.has("ksweep.jnl"));
}

// Goes in through the program's argument handling, unlike runKsweep, so the option's parsing, its
// messages and its exit status are all covered.
int setAside(TestHost &t, std::vector<std::string> arguments = {"--set-journal-aside"})
{
    return ksweep::runKsweepProgram(t.host, arguments, "1");
}

} // namespace

TEST(RemovalJournalSetAside, AJournalThatNoLongerMatchesIsShownRenamedAndTheNextNightGoesOn)
{
    TestHost t;
    putStoppedDoor(t);
    // Another program's line after the removal's own is what breaks the match. The log was 17
    // bytes and the removal's line adds 53, so any length from 17 to 70 could be the stopped
    // removal; these 18 bytes make it 88.
    t.files.put("log.txt", *t.files.get("log.txt") + "the board's line\r\n");
    // Taken after the board's line is added, so the half-done removal and that line must both
    // survive. The one difference allowed is the journal's name, built from the clock's date, with
    // its bytes unchanged.
    Files expected = t.files.contents();
    expected["ks030596.jnl"] = expected.at("ksweep.jnl");
    expected.erase("ksweep.jnl");

    EXPECT_EQ(setAside(t), 0);
    EXPECT_EQ(t.files.contents(), expected);
    EXPECT_TRUE(t.console.errors.empty());
    for (const char *shown : {"ksweep.jnl: the removal of \"Chat Corner\" (area a)",
                              "  log.txt before:   17 bytes; its line \"Chat Corner  removed on 03/05/96 due to "
                              "inactivity.\\x0d\\x0a\"",
                              "  msga.dat before:  1220 bytes; the notice at byte 1220 over 0 old bytes",
                              "  main.dat before:  owner \"Night Owl\", name \"Chat Corner\", message counter 41",
                              "  main.dat after:   owner \"none\", name \"Abandoned!\", message counter 42",
                              "  differs:          log.txt has changed since: it is 88 bytes long, not 17 to 70",
                              "KSWEEP20: ksweep.jnl set aside as ks030596.jnl, nothing else changed; the next night "
                              "goes on without it"})
        EXPECT_NE(t.console.transcript.find(shown), std::string::npos) << shown << "\n" << t.console.transcript;

    // The night then frees the area as it would have, after the board's line.
    TestHost night;
    // A fresh host takes over nothing but the files, so the night can know of the earlier removal
    // only through what is on the disk.
    for (const auto &[name, bytes] : t.files.contents())
        night.files.put(name, bytes);
    EXPECT_EQ(runKsweep(night), 0);
    EXPECT_EQ(night.files.get("ks030596.jnl"), expected.at("ks030596.jnl"));
    EXPECT_FALSE(night.files.has("privatea.dat"));
}

// The dated name is already taken here, so the number moves into the extension, .j02, and the file
// set aside earlier keeps its bytes. An unreadable journal is renamed just the same, since there
// is nothing in it to compare with the door.
TEST(RemovalJournalSetAside, AFileThatIsNoJournalOfThisProgramIsSetAsideUnderTheNextFreeName)
{
    TestHost t;
    putDoor(t.files);
    t.files.put("ks030596.jnl", "set aside before");
    t.files.put("ksweep.jnl", "not a journal at all");
    EXPECT_EQ(setAside(t), 0);
    EXPECT_FALSE(t.files.has("ksweep.jnl"));
    EXPECT_EQ(t.files.get("ks030596.jnl"), "set aside before");
    EXPECT_EQ(t.files.get("ks030596.j02"), "not a journal at all");
    EXPECT_NE(t.console.transcript.find("ksweep.jnl: not a journal of this program (it does not begin as one)"),
              std::string::npos)
        << t.console.transcript;
}

// The status tells the cases apart: 0 when there is nothing to set aside, 1 when the journal is
// still good for undoing the removal, 2 when the arguments are refused. The last case has a
// journal waiting too, which the refused command must leave alone.
TEST(RemovalJournalSetAside, AJournalThatStillMatchesOrNoneOrAnotherOptionChangesNothing)
{
    struct Case {
        const char *what;
        bool stopped;
        std::vector<std::string> arguments;
        int status;
        std::string error;
    };
    const Case cases[] = {
        {"a journal that matches",
         true,
         {"--set-journal-aside"},
         1,
         "KSWEEP20: ksweep.jnl matches the door: the next night (or /C) undoes its removal; nothing set aside"},
        {"no journal", false, {"--set-journal-aside"}, 0, ""},
        {"with --json",
         true,
         {"--set-journal-aside", "--json"},
         2,
         "KSWEEP20: --set-journal-aside goes alone; try 'KSWEEP20 --help'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestHost t;
        if (c.stopped)
            putStoppedDoor(t);
        else
            putDoor(t.files);
        // Read after the stop, so for a stopped door it includes the journal and the log line
        // already written.
        const Files before = t.files.contents();
        EXPECT_EQ(setAside(t, c.arguments), c.status);
        EXPECT_EQ(t.files.contents(), before);
        EXPECT_EQ(t.console.errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    }
}
