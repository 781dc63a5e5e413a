// What the next run does with the journal of a removal that a stopped run
// left: finishes it, undoes it, or keeps it for the sysop when the door no
// longer matches it; and what the runs that only look say of it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ksweep/ksweep_program.h"
#include "ksweep/removal_journal.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;
using testing_doubles::MemoryDirectory;
using testing_doubles::Op;
using testing_doubles::TestHost;

namespace {

using Files = std::map<std::string, std::string>;

const std::string earlierLog = "an earlier line\r\n";
const std::string chatCornerLine = "Chat Corner  removed on 03/05/96 due to inactivity.\r\n";

// Chat Corner (area 1) is due; Lively (area 2) is kept.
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

Files wholeNight()
{
    TestHost t;
    putDoor(t.files);
    EXPECT_EQ(runKsweep(t), 0);
    return t.files.contents();
}

// Runs the night until just before `op` on `name` (its first), leaving the
// removal's journal behind.
void stopBefore(TestHost &t, Op op, const std::string &name)
{
    t.files.beforeOperation = [&, op, name](Op now, const std::string &on) {
        if (now == op && on == name)
            throw testing_doubles::Stopped{};
    };
    EXPECT_THROW(runKsweep(t), testing_doubles::Stopped);
    t.files.beforeOperation = nullptr;
    ASSERT_TRUE(t.files.has("ksweep.jnl"));
}

std::vector<std::string> errorsOf(TestHost &t)
{
    return t.console.errors;
}

} // namespace

TEST(RemovalRecovery, AStoppedRemovalIsUndoneOrFinishedAndSaidSo)
{
    const Files whole = wholeNight();
    struct Case {
        const char *what;
        Op op;
        const char *name;
        std::string warning;
    };
    const Case cases[] = {
        {"stopped after the log line", Op::write, "msga.dat",
         "KSWEEP20: undid the removal of Chat Corner (area a) that a stopped run left unfinished; the area is "
         "freed anew if it is still due"},
        {"stopped after main.dat", Op::remove, "privatea.dat",
         "KSWEEP20: finished the removal of Chat Corner (area a) that a stopped run left unfinished (its private "
         "file)"},
    };
    for (const Case &c : cases) {
        TestHost t;
        putDoor(t.files);
        stopBefore(t, c.op, c.name);
        EXPECT_EQ(runKsweep(t), 0) << c.what;
        EXPECT_EQ(t.files.contents(), whole) << c.what;
        EXPECT_EQ(errorsOf(t), std::vector<std::string>{c.warning}) << c.what;
    }
}

TEST(RemovalRecovery, AJournalThatNoLongerMatchesTheDoorIsKeptAndNothingIsDone)
{
    struct Case {
        const char *what;
        void (*change)(MemoryDirectory &);
        std::string line;
    };
    const Case cases[] = {
        {"a line added to log.txt since",
         [](MemoryDirectory &m) { m.put("log.txt", *m.get("log.txt") + "someone else\r\n"); },
         "KSWEEP20: ksweep.jnl, left by a run stopped while freeing Chat Corner (area a), does not match the door "
         "(log.txt has changed since); nothing done, and it is kept (see KSWEEP20(1), FILES)"},
        {"the area's record changed since",
         [](MemoryDirectory &m) {
             std::string main = *m.get("main.dat");
             main[1] = 'X'; // the owner's first letter
             m.put("main.dat", main);
         },
         "KSWEEP20: ksweep.jnl, left by a run stopped while freeing Chat Corner (area a), does not match the door "
         "(main.dat has changed since); nothing done, and it is kept (see KSWEEP20(1), FILES)"},
        {"another program's file under the journal's name",
         [](MemoryDirectory &m) { m.put("ksweep.jnl", "not a journal at all"); },
         "KSWEEP20: ksweep.jnl is not a journal of this program; nothing done, and it is kept (see KSWEEP20(1), "
         "FILES)"},
    };
    for (const Case &c : cases) {
        for (const char *argument : {"", "/C"}) {
            TestHost t;
            putDoor(t.files);
            stopBefore(t, Op::write, "msga.dat");
            c.change(t.files);
            const Files before = t.files.contents();
            t.keyboard.type("30\n0\n");
            EXPECT_EQ(runKsweep(t, argument), 1) << c.what << argument;
            EXPECT_EQ(t.files.contents(), before) << c.what << argument;
            EXPECT_EQ(errorsOf(t), std::vector<std::string>{c.line}) << c.what << argument;
        }
    }
}

// Stopped while the journal itself was being written (where the file
// system cannot make it whole): the removal never began.
TEST(RemovalRecovery, AJournalCutShortIsRemovedAndTheNightGoesOn)
{
    TestHost t;
    putDoor(t.files);
    stopBefore(t, Op::write, "log.txt");
    const std::string journal = *t.files.get("ksweep.jnl");
    const Files whole = wholeNight();
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{8}, journal.size() / 2, journal.size() - 1}) {
        TestHost cutShort;
        putDoor(cutShort.files);
        cutShort.files.put("ksweep.jnl", journal.substr(0, cut));
        EXPECT_EQ(runKsweep(cutShort), 0) << cut;
        EXPECT_EQ(cutShort.files.contents(), whole) << cut;
        EXPECT_EQ(errorsOf(cutShort),
                  std::vector<std::string>{"KSWEEP20: ksweep.jnl was cut short by a stopped run before its removal "
                                           "began; removed"})
            << cut;
    }
}

TEST(RemovalRecovery, TheJournalReadsBackWholeAndEveryShorterPrefixReadsCutShort)
{
    ksweep::RemovalJournal journal;
    journal.area = 3;
    journal.areaName = "Chat Corner";
    journal.logSizeBefore = 17;
    journal.logLine = chatCornerLine;
    journal.baseSizeBefore = -1;
    journal.noticeAt = 0;
    journal.covered = "";
    journal.notice = std::string(1220, 'n');
    journal.areaBefore = std::string(66, 'b');
    journal.areaAfter = std::string(66, 'a');
    const std::string bytes = journal.encode();

    ksweep::RemovalJournal read;
    ASSERT_EQ(ksweep::RemovalJournal::decode(bytes, read), ksweep::RemovalJournal::Reading::whole);
    EXPECT_EQ(read.encode(), bytes);
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(ksweep::RemovalJournal::decode(bytes.substr(0, n), read), ksweep::RemovalJournal::Reading::cutShort)
            << n;
    std::string flipped = bytes;
    flipped[40] = static_cast<char>(flipped[40] ^ 1);
    EXPECT_EQ(ksweep::RemovalJournal::decode(flipped, read), ksweep::RemovalJournal::Reading::foreign);
    EXPECT_EQ(ksweep::RemovalJournal::decode(bytes + "x", read), ksweep::RemovalJournal::Reading::foreign);
}

// The runs that only look change nothing and say that a removal is pending;
// the dry run also says what its night would do about it.
TEST(RemovalRecovery, ShowAndTheDryRunSayARemovalIsPending)
{
    TestHost show;
    putDoor(show.files);
    stopBefore(show, Op::write, "msga.dat");
    Files before = show.files.contents();
    EXPECT_EQ(runKsweep(show, "/S"), 0);
    EXPECT_EQ(show.files.contents(), before);
    EXPECT_EQ(errorsOf(show), std::vector<std::string>{"KSWEEP20: ksweep.jnl: a removal that an earlier run left "
                                                       "unfinished is pending; the next night (or /C) finishes or "
                                                       "undoes it"});

    TestHost dry;
    putDoor(dry.files);
    stopBefore(dry, Op::write, "msga.dat");
    before = dry.files.contents();
    EXPECT_EQ(ksweep::runKsweepProgram(dry.host, "--dry-run", "1"), 0);
    EXPECT_EQ(dry.files.contents(), before);
    EXPECT_EQ(errorsOf(dry),
              std::vector<std::string>{"KSWEEP20: the removal of Chat Corner (area a) that a stopped run left "
                                       "unfinished is pending; the night would undo it, and free the area anew if "
                                       "it is still due"});
    EXPECT_NE(dry.console.transcript.find("Pending: the removal of Chat Corner (area a) that a stopped run left "
                                          "unfinished is pending; the night would undo it"),
              std::string::npos)
        << dry.console.transcript;
    // Undone and freed anew, the area is reported as the night frees it.
    EXPECT_NE(dry.console.transcript.find("\na  Chat Corner "), std::string::npos);
    EXPECT_NE(dry.console.transcript.find("  freed: idle\n"), std::string::npos);
}

// /C recovers before it loads, so what it saves is the recovered door's.
TEST(RemovalRecovery, ConfigureRecoversBeforeItLoads)
{
    TestHost t;
    putDoor(t.files);
    stopBefore(t, Op::remove, "privatea.dat"); // freed in main.dat already
    const std::string freedMain = *t.files.get("main.dat");
    t.keyboard.type("45\n0\nyn");
    EXPECT_EQ(runKsweep(t, "/C"), 0);
    EXPECT_FALSE(t.files.has("ksweep.jnl"));
    EXPECT_FALSE(t.files.has("privatea.dat"));
    EXPECT_EQ(t.files.get("main.dat"), freedMain);
    // Abandoned! is listed first and protected; Lively is not.
    const auto settings = common::MaintSettings::decode(*t.files.get("maint.dat"));
    EXPECT_EQ(settings.inactiveDays, 45);
    EXPECT_EQ(settings.exempt[0], 1);
    EXPECT_EQ(settings.exempt[1], 0);
    EXPECT_EQ(t.console.rowText(7).substr(0, 10), "Abandoned!");
}
