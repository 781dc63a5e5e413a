// What the next run does with the journal of a removal that a stopped run
// left: finishes it, undoes it, or keeps it for the sysop when the door no
// longer matches it; and what the runs that only look say of it.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ksweep/ksweep_program.h"
#include "ksweep/removal_journal.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;

namespace {

// The line is 53 bytes long with its CR LF. Added to the 17 bytes of earlierLog it makes 70, the
// upper size in the messages below.
const std::string chatCornerLine = "Chat Corner  removed on 03/05/96 due to inactivity.\r\n";

std::vector<std::string> errorsOf(TestHost &t)
{
    return t.console.errors;
}

// Needs a ksweep.jnl in the directory, so call it after a stopped night. If the journal does not
// decode, the test is marked failed with the reason, and an empty journal is returned so that the
// caller does not read an empty optional.
ksweep::RemovalJournal journalOf(const TestHost &t)
{
    std::string problem;
    const auto journal = ksweep::RemovalJournal::decode(*t.files.get("ksweep.jnl"), problem);
    EXPECT_TRUE(journal) << problem;
    return journal.value_or(ksweep::RemovalJournal{});
}

// The full message is this text, the decoder's reason and keptEnd, in that order.
const std::string notOurs = "KSWEEP20: ksweep.jnl is not a journal this program wrote whole (";
const std::string keptEnd = "); nothing done, and it is kept; see --set-journal-aside (KSWEEP20(1), FILES)";

} // namespace

// The dividing line is the write of main.dat. Stopped before it, the removal is undone and the
// same run frees the area again; stopped after it, only the private file remains to be deleted.
// Both must end with the very files of an uninterrupted night, so a doubled log line or a counter
// raised twice would show.
TEST(RemovalRecovery, AStoppedRemovalIsUndoneOrFinishedAndSaidSo)
{
    const WholeRun night = wholeNight(putChatCornerDoor);
    EXPECT_EQ(night.status, 0);
    const Files &whole = night.after;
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
        putChatCornerDoor(t.files);
        stopNightBefore(t, c.op, c.name);
        EXPECT_EQ(runKsweep(t), 0) << c.what;
        EXPECT_EQ(t.files.contents(), whole) << c.what;
        EXPECT_EQ(errorsOf(t), std::vector<std::string>{c.warning}) << c.what;
    }
}

// Recovery writes only while each file still looks like the removal left it, checking size first
// and then bytes. Here somebody else changed a file after the stop, and undoing would destroy
// their work, so the run must refuse, keep the journal and return 1.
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
         "(log.txt has changed since: it is 84 bytes long, not 17 to 70); nothing done, and it is kept; see "
         "--set-journal-aside (KSWEEP20(1), FILES)"},
        {"the area's record changed since",
         [](MemoryDirectory &m) {
             // Byte 0 is the length of the owner's name, so byte 1 is the first one a changed name
             // shows up in.
             std::string main = *m.get("main.dat");
             main[1] = 'X'; // the owner's first letter
             m.put("main.dat", main);
         },
         "KSWEEP20: ksweep.jnl, left by a run stopped while freeing Chat Corner (area a), does not match the door "
         "(main.dat has changed since: its byte 1 is not the removal's); nothing done, and it is kept; see "
         "--set-journal-aside (KSWEEP20(1), FILES)"},
        // Only past a file's old end is a zero a sector not yet written;
        // inside the record it is the board's.
        {"a zero the board wrote inside the area's record",
         [](MemoryDirectory &m) {
             std::string main = *m.get("main.dat");
             main[1] = '\0';
             m.put("main.dat", main);
         },
         "KSWEEP20: ksweep.jnl, left by a run stopped while freeing Chat Corner (area a), does not match the door "
         "(main.dat has changed since: its byte 1 is not the removal's); nothing done, and it is kept; see "
         "--set-journal-aside (KSWEEP20(1), FILES)"},
        {"a message the board added after the notice",
         [](MemoryDirectory &m) { m.put("msga.dat", *m.get("msga.dat") + message(43, "03/05/96  15:00")); },
         "KSWEEP20: ksweep.jnl, left by a run stopped while freeing Chat Corner (area a), does not match the door "
         "(msga.dat has changed since: it is 3660 bytes long, not 1220 to 2440); nothing done, and it is kept; see "
         "--set-journal-aside (KSWEEP20(1), FILES)"},
        {"a message the board wrote where the notice goes",
         [](MemoryDirectory &m) {
             std::string base = *m.get("msga.dat");
             // The board's message has the size and place of the notice, so the base still
             // measures 2440 bytes and the size check passes. The comparison of bytes has to catch
             // it, at 1220 where the second record begins.
             base.replace(1220, 1220, message(42, "03/05/96  15:00"));
             m.put("msga.dat", base);
         },
         "KSWEEP20: ksweep.jnl, left by a run stopped while freeing Chat Corner (area a), does not match the door "
         "(msga.dat has changed since: its byte 1220 is not the removal's); nothing done, and it is kept; see "
         "--set-journal-aside (KSWEEP20(1), FILES)"},
        {"another program's file under the journal's name",
         [](MemoryDirectory &m) { m.put("ksweep.jnl", "not a journal at all"); },
         "KSWEEP20: ksweep.jnl is not a journal this program wrote whole (it does not begin as one); nothing done, "
         "and it is kept; see --set-journal-aside (KSWEEP20(1), FILES)"},
    };
    for (const Case &c : cases) {
        // The empty argument is the plain night. Both it and /C recover before their own work, so
        // both must stop at the same point with the same message.
        for (const char *argument : {"", "/C"}) {
            TestHost t;
            putChatCornerDoor(t.files);
            // At this stop the log line and the notice are both written and main.dat is not, so
            // the journal would lead to an undo if nothing had changed.
            stopNightBefore(t, Op::write, "main.dat");
            c.change(t.files);
            // Taken after the change, so the comparison covers the other writer's bytes and the
            // journal as well.
            const Files before = t.files.contents();
            // Answers lie ready for /C, so a run that went on past the refusal would have input to
            // work with and could be seen to change the settings.
            t.keyboard.type("30\n0\n");
            EXPECT_EQ(runKsweep(t, argument), 1) << c.what << argument;
            EXPECT_EQ(t.files.contents(), before) << c.what << argument;
            EXPECT_EQ(errorsOf(t), std::vector<std::string>{c.line}) << c.what << argument;
        }
    }
}

// The runs that only look change nothing and say that a removal is pending;
// the dry run also says what its night would do about it.
TEST(RemovalRecovery, ShowAndTheDryRunSayARemovalIsPending)
{
    // The show run returns 0 although a removal is pending: a journal is news here and not an
    // error, since nothing is going to be written.
    TestHost show;
    putChatCornerDoor(show.files);
    stopNightBefore(show, Op::write, "msga.dat");
    Files before = show.files.contents();
    EXPECT_EQ(runKsweep(show, "/S"), 0);
    EXPECT_EQ(show.files.contents(), before);
    EXPECT_EQ(errorsOf(show), std::vector<std::string>{"KSWEEP20: ksweep.jnl: the removal of Chat Corner (area a) "
                                                       "that a stopped run left unfinished is pending; the next "
                                                       "night (or /C) finishes or undoes it"});

    // A fresh host, stopped at the same place, so the dry run meets the same pending undo.
    TestHost dry;
    putChatCornerDoor(dry.files);
    stopNightBefore(dry, Op::write, "msga.dat");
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
    // The report has to work from the door as it would be after the undo. Then the area is Chat
    // Corner again and still idle, so it appears as freed.
    EXPECT_NE(dry.console.transcript.find("  freed: idle\n"), std::string::npos);
}

// /C recovers before it loads, so what it saves is the recovered door's.
TEST(RemovalRecovery, ConfigureRecoversBeforeItLoads)
{
    // The stop comes after main.dat is written, so recovery goes forward: it deletes the private
    // file and then the journal, and main.dat must stay as it is.
    TestHost t;
    putChatCornerDoor(t.files);
    stopNightBefore(t, Op::remove, "privatea.dat"); // freed in main.dat already
    const std::string freedMain = *t.files.get("main.dat");
    // The keys are 45 for the inactivity limit, 0 for the maximum days, then y and n for the two
    // listed areas. They match the values checked below in maint.dat.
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
    // "Abandoned!" is ten characters long, hence the 10. The screen showing it proves that /C
    // listed the freed area and not Chat Corner.
    EXPECT_EQ(t.console.rowText(7).substr(0, 10), "Abandoned!");
}

// A journal is refused when it is damaged and also when it is intact but its fields contradict
// each other, because recovery would cut and overwrite files at the sizes and places it names.
TEST(RemovalRecovery, AJournalNotWholeOrWithAFieldThatMakesNoSenseIsKeptAndNothingIsDone)
{
    TestHost stopped;
    putChatCornerDoor(stopped.files);
    stopNightBefore(stopped, Op::write, "msga.dat");
    const std::string real = *stopped.files.get("ksweep.jnl");
    // The sound journal from which every field case starts, so that a refusal can be traced to the
    // one value that was changed.
    const ksweep::RemovalJournal journal = journalOf(stopped);

    using Journal = ksweep::RemovalJournal;
    // A size before of -1 means that the file was missing, so -2 is the first senseless negative.
    // The real base was 1220 bytes with the notice at 1220: moving the place by 4 leaves the
    // record boundary, moving it by 1220 leaves a gap, and a size of 1224 keeps the place but
    // implies 4 bytes under the notice that the journal does not hold.
    struct Field {
        const char *problem;
        void (*wrong)(Journal &);
    };
    const Field fields[] = {
        {"the area number is out of range", [](Journal &j) { j.area = 17; }},
        {"an area record is not one record long", [](Journal &j) { j.areaBefore.pop_back(); }},
        {"the area record after is not the one before, freed", [](Journal &j) { j.areaAfter[1] = 'X'; }},
        {"the area's name is not the one of its record", [](Journal &j) { j.areaName = "Lively"; }},
        {"the notice is not one record long", [](Journal &j) { j.notice += '\0'; }},
        {"the notice's number is not the area's raised message counter", [](Journal &j) { j.notice[47] ^= 1; }},
        {"the log line is not one line ending in CR LF", [](Journal &j) { j.logLine.pop_back(); }},
        {"the log line is not one line ending in CR LF", [](Journal &j) { j.logLine.insert(4, "\r\n"); }},
        {"a size before is negative", [](Journal &j) { j.logSizeBefore = -2; }},
        {"a size before is negative", [](Journal &j) { j.baseSizeBefore = -2; }},
        {"a size or place is past any door file's",
         [](Journal &j) { j.logSizeBefore = std::numeric_limits<std::int64_t>::max(); }},
        {"the notice's place is not on a record boundary", [](Journal &j) { j.noticeAt += 4; }},
        // The base cut to nothing: its size before claimed 0.
        {"the notice's place is not where the base's size before puts it", [](Journal &j) { j.baseSizeBefore = 0; }},
        {"the notice's place is not where the base's size before puts it", [](Journal &j) { j.noticeAt += 1220; }},
        {"the bytes under the notice are not those the base's size before leaves",
         [](Journal &j) { j.baseSizeBefore += 4; }},
        {"the notice's place is past the end of a base that was missing", [](Journal &j) { j.baseSizeBefore = -1; }},
    };
    struct Case {
        std::string what;
        std::string bytes;
        std::string problem;
    };
    std::vector<Case> cases;
    for (const Field &field : fields) {
        Journal wrong = journal;
        field.wrong(wrong);
        // Encoding anew gives the altered journal a matching length and checksum, so nothing but
        // the check of that field can refuse it.
        cases.push_back({field.problem, wrong.encode(), field.problem});
    }
    // The cuts at 0, 3 and 8 are too short for a beginning to be recognised. The other two keep
    // the header, whose length then exceeds the bytes present.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{8}, real.size() / 2, real.size() - 1})
        cases.push_back({"cut to " + std::to_string(cut), real.substr(0, cut),
                         cut < 16 ? "it does not begin as one" : "it is shorter than its header says"});
    std::string flipped = real;
    // Here the checksum is left as it was, so the flipped bit itself must be noticed.
    flipped[40] = static_cast<char>(flipped[40] ^ 1);
    cases.push_back({"a bit flipped", flipped, "its checksum does not match"});
    cases.push_back({"a byte added", real + "x", "it is longer than its header says"});
    std::string longer = real;
    // Byte 4 belongs to the length in the header. The checksum is made to fit again, which leaves
    // the length check to find the mismatch.
    longer[4] = static_cast<char>(longer[4] + 1);
    cases.push_back({"its length one more", withChecksum(longer), "it is shorter than its header says"});
    // The reason expected is the size and not the bad beginning, so the size has to be tested
    // before the contents.
    cases.push_back({"past any journal's size", std::string(ksweep::journalSizeLimit + 1, 'K'),
                     "it is longer than any journal it writes"});

    for (const Case &c : cases) {
        for (const char *argument : {"", "/C"}) {
            SCOPED_TRACE(c.what + " " + argument);
            TestHost t;
            putChatCornerDoor(t.files);
            stopNightBefore(t, Op::write, "msga.dat");
            // The door really is in the middle of a removal, with its log line written, and just
            // the journal is swapped. Leaving the files alone is then a decision and not a lack of
            // work.
            t.files.put("ksweep.jnl", c.bytes);
            const Files before = t.files.contents();
            t.keyboard.type("30\n0\n");
            EXPECT_EQ(runKsweep(t, argument), 1);
            EXPECT_EQ(t.files.contents(), before);
            EXPECT_EQ(errorsOf(t), std::vector<std::string>{notOurs + c.problem + keptEnd});
        }
    }
}

// Forged by one bit and a recomputed checksum, anywhere in the journal:
// either refused with the door as it was, or only the removal's own bytes
// are taken back and the night then leaves what a whole night leaves.
TEST(RemovalRecovery, AJournalFlippedAnywhereIsRefusedOrTakesBackOnlyTheRemovalsOwnBytes)
{
    // The yardstick for journals that are accepted in spite of the flip: the run must end as this
    // undisturbed night does.
    const WholeRun night = wholeNight(putChatCornerDoor);
    EXPECT_EQ(night.status, 0);
    const Files &whole = night.after;
    // The first stop leads to an undo and the second to a finish, so both directions are tried
    // with altered journals.
    for (const auto &[op, name] : {std::pair{Op::write, "msga.dat"}, std::pair{Op::remove, "privatea.dat"}}) {
        TestHost stopped;
        putChatCornerDoor(stopped.files);
        stopNightBefore(stopped, op, name);
        const std::string real = *stopped.files.get("ksweep.jnl");
        int refused = 0;
        // Leaves out the first 4 bytes and the last 8. Adding 8 on the left, instead of
        // subtracting it from the size, avoids an unsigned wrap for a very short journal.
        for (std::size_t at = 4; at + 8 < real.size(); ++at) {
            SCOPED_TRACE(std::string(name) + ": byte " + std::to_string(at) + " flipped");
            TestHost t;
            putChatCornerDoor(t.files);
            // Rebuilt for each byte, because a run that accepts the journal changes the door.
            stopNightBefore(t, op, name);
            std::string forged = real;
            // The bit moves along with the position: byte 4 has its bit 4 flipped, byte 8 its bit
            // 0. High and low bits of the fields are thus both reached without trying all eight
            // for each byte.
            forged[at] = static_cast<char>(forged[at] ^ (1 << (at % 8)));
            t.files.put("ksweep.jnl", withChecksum(forged));
            const Files before = t.files.contents();
            const int status = runKsweep(t);
            // There are just two permitted outcomes: status 1 with no file changed, or status 0
            // with the files of a whole night. Anything in between would mean that foreign bytes
            // were touched.
            if (status == 1) {
                ++refused;
                EXPECT_EQ(t.files.contents(), before);
            } else {
                EXPECT_EQ(status, 0);
                EXPECT_EQ(t.files.contents(), whole);
            }
        }
        // Without a single refusal the loop would say nothing about the checks on the journal's
        // fields.
        EXPECT_GT(refused, 0);
    }
}

// A removal that fails after another writer added to a file it wrote
// takes nothing back: the journal stays for the sysop, and so does the
// other writer's line.
TEST(RemovalRecovery, AFailingRemovalTakesBackNothingOnceTheBoardWroteAfterIt)
{
    TestHost t;
    putChatCornerDoor(t.files);
    // The hook runs just before the notice is written, when the removal's log line is already in
    // log.txt. The added line makes the log 88 bytes long instead of 70, and the write then fails,
    // so the rollback starts on a log that is no longer the removal's alone.
    t.files.beforeOperation = [&](Op op, const std::string &name) {
        if (op == Op::write && name == "msga.dat")
            t.files.put("log.txt", *t.files.get("log.txt") + "the board's line\r\n");
    };
    t.files.failOn(Op::write, "msga.dat", 0, 1);
    const std::string base = *t.files.get("msga.dat");
    EXPECT_EQ(runKsweep(t), 1);
    // Taken out so that the second run cannot add the board's line again.
    t.files.beforeOperation = nullptr;
    // Cutting the log back to its 17 old bytes would have removed the board's line too, so both
    // new lines stay.
    EXPECT_EQ(t.files.get("log.txt"), earlierLog + chatCornerLine + "the board's line\r\n");
    EXPECT_EQ(t.files.get("msga.dat"), base);
    EXPECT_TRUE(t.files.has("ksweep.jnl"));

    // Nor does the next night guess.
    const Files before = t.files.contents();
    // The journal still allows at most 70 bytes for the log, so this run refuses as well and
    // leaves all files alone.
    EXPECT_EQ(runKsweep(t), 1);
    EXPECT_EQ(t.files.contents(), before);
}

// One entry stays one line: a CR or LF in the name is logged as a blank,
// and a removal of such an area is undone like any other.
TEST(RemovalRecovery, ACarriageReturnOrLineFeedInANameIsLoggedAsABlank)
{
    auto put = [](MemoryDirectory &files) {
        putChatCornerDoor(files);
        std::string main = *files.get("main.dat");
        // Area 1 is the first record, hence offset 0. Replacing exactly one record's size leaves
        // the other areas where they were.
        main.replace(0, AreaRecord::size, AreaRecord{"Night Owl", "Chat\r\nCorner\n", 41}.encode());
        files.put("main.dat", main);
    };
    TestHost whole;
    put(whole.files);
    EXPECT_EQ(runKsweep(whole), 0);
    // CR and LF become one blank each, and the LF that ends the name adds its blank to the two
    // that always stand before "removed", which makes three.
    EXPECT_EQ(whole.files.get("log.txt"), earlierLog + "Chat  Corner   removed on 03/05/96 due to inactivity.\r\n");

    TestHost stopped;
    put(stopped.files);
    // Stopped with the log line written, so the next run must accept the journal and undo. A line
    // with a CR LF inside would be refused there as not being one line.
    stopNightBefore(stopped, Op::write, "msga.dat");
    EXPECT_EQ(runKsweep(stopped), 0);
    EXPECT_EQ(stopped.files.contents(), whole.files.contents());
}
