// A board that writes to the door while a removal runs: its bytes are never
// taken. Where it wrote to the area, the area is in use and is left for the
// next night; where a step failed, what cannot be proved the removal's own
// stays, and so does the journal; a write that lands between the judgement
// and the cut of an undo is not cut with it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ksweep/removal_journal.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;
using Creation = platform::Directory::Creation;
using Writes = platform::Directory::Writes;

namespace {

const std::string chatCornerLine = "Chat Corner  removed on 03/05/96 due to inactivity.\r\n";
const std::string boardLine = "the board's own line\r\n";
const std::string boardMessage = message(42, "03/05/96  14:08");
const std::string placeholder = message(-1, "010196  00:00");

// The board's write, made once just before the night's `nth` `op` on `name`
// (counted from 1), as a second process writes during a delayed call.
struct BoardWrite {
    Op op;
    std::string name;
    int nth;
    std::function<void(MemoryDirectory &)> write;
};

void writeDuring(TestHost &t, const BoardWrite &board)
{
    auto seen = std::make_shared<int>(0);
    auto busy = std::make_shared<bool>(false);
    MemoryDirectory &files = t.files;
    t.files.beforeOperation = [&files, board, seen, busy](Op op, const std::string &name) {
        if (*busy || op != board.op || name != board.name || ++*seen != board.nth)
            return;
        *busy = true;
        board.write(files);
        *busy = false;
    };
}

std::function<void(MemoryDirectory &)> appendTo(const std::string &name, const std::string &bytes)
{
    return [name, bytes](MemoryDirectory &files) {
        platform::Opened file = files.open(name, Creation::none, Writes::atEnd);
        ASSERT_TRUE(file) << name;
        ASSERT_TRUE(file->append(bytes)) << name;
        file->close();
    };
}

std::function<void(MemoryDirectory &)> writeInto(const std::string &name, std::int64_t at, const std::string &bytes)
{
    return [name, at, bytes](MemoryDirectory &files) {
        platform::Opened file = files.open(name, Creation::none);
        ASSERT_TRUE(file) << name;
        ASSERT_TRUE(file->writeAt(at, bytes)) << name;
        file->close();
    };
}

// Chat Corner's record as the board rewrites it: its counter raised to 48.
const std::string raisedRecord = AreaRecord{"Night Owl", "Chat Corner", 48}.encode();

std::string withChatCornerRecord(std::string main, const std::string &record)
{
    main.replace(0, record.size(), record);
    return main;
}

std::string notTakenBack()
{
    return "; the removal of Chat Corner (area a) is not wholly taken back, and ksweep.jnl is kept (see KSWEEP20(1), "
           "FILES)";
}

} // namespace

// The board wrote to the area while the night was freeing it: what the
// removal wrote is taken back by its journal, the board's bytes stay, the
// area stays in use with a warning, and the night goes on to its end.
TEST(RemovalBoardWrites, AnAreaTheBoardWroteToIsLeftForTheNextNight)
{
    const struct {
        const char *what;
        std::string base;
        BoardWrite board;
        std::string baseAfter;
        bool recordRaised;
        const char *file;
    } cases[] = {
        {"a message appended before the notice",
         message(41, "01/20/96  22:15"),
         {Op::sync, "log.txt", 1, appendTo("msga.dat", boardMessage)},
         message(41, "01/20/96  22:15") + boardMessage,
         false,
         "msga.dat"},
        {"a message appended between the check and the notice's append",
         message(41, "01/20/96  22:15"),
         {Op::write, "msga.dat", 1, appendTo("msga.dat", boardMessage)},
         message(41, "01/20/96  22:15") + boardMessage,
         false,
         "msga.dat"},
        {"the lone placeholder replaced by a message",
         placeholder,
         {Op::sync, "log.txt", 1, writeInto("msga.dat", 0, boardMessage)},
         boardMessage,
         false,
         "msga.dat"},
        {"the area's record rewritten before the commit",
         message(41, "01/20/96  22:15"),
         {Op::sync, "msga.dat", 1, writeInto("main.dat", 0, raisedRecord)},
         message(41, "01/20/96  22:15"),
         true,
         "main.dat"},
    };
    for (const auto &c : cases) {
        TestHost t;
        putChatCornerDoor(t.files);
        t.files.put("msga.dat", c.base);
        const std::string mainBefore = *t.files.get("main.dat");
        writeDuring(t, c.board);

        EXPECT_EQ(runKsweep(t), 0) << c.what;
        EXPECT_EQ(t.files.get("msga.dat"), c.baseAfter) << c.what;
        EXPECT_EQ(t.files.get("log.txt"), earlierLog) << c.what;
        EXPECT_EQ(t.files.get("main.dat"), c.recordRaised ? withChatCornerRecord(mainBefore, raisedRecord) : mainBefore)
            << c.what;
        EXPECT_TRUE(t.files.has("privatea.dat")) << c.what;
        EXPECT_FALSE(t.files.has("ksweep.jnl")) << c.what;
        EXPECT_NE(t.console.transcript.find("Done..."), std::string::npos) << c.what;
        EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSWEEP20: Chat Corner (area a) is not freed: the board "
                                                             "wrote to " +
                                                             std::string(c.file) +
                                                             " while the night ran; the next night examines the "
                                                             "area again"})
            << c.what;
        t.files.loseUnflushed();
        EXPECT_EQ(t.files.get("log.txt"), earlierLog) << c.what << ", on the disk";
    }
}

// A step fails after the board wrote to the same file: nothing the journal
// cannot prove the removal's own is cut, written back or removed. The night
// ends with status 1 saying what it could not take back, the journal
// stays, and the next night keeps it too rather than take the board's
// bytes.
TEST(RemovalBoardWrites, AFailedStepKeepsTheBoardsBytesAndTheJournal)
{
    const std::string base = message(41, "01/20/96  22:15");
    const struct {
        const char *what;
        bool logThere;
        BoardWrite board;
        std::string logAfter, baseAfter;
        bool recordRaised;
        std::string mismatch;
    } cases[] = {
        {"log.txt's flush fails after the board's line",
         true,
         {Op::sync, "log.txt", 1, appendTo("log.txt", boardLine)},
         earlierLog + chatCornerLine + boardLine,
         base,
         false,
         "log.txt has changed since: it is 92 bytes long, not 17 to 70"},
        {"log.txt, made by the night, fails after the board's line",
         false,
         {Op::sync, "log.txt", 1, appendTo("log.txt", boardLine)},
         chatCornerLine + boardLine,
         base,
         false,
         "log.txt has changed since: it is 75 bytes long, not 0 to 53"},
        {"the notice's flush fails after the board's message",
         true,
         {Op::sync, "msga.dat", 1, appendTo("msga.dat", boardMessage)},
         earlierLog + chatCornerLine,
         "",
         false,
         "msga.dat has changed since: it is 3660 bytes long, not 1220 to 2440"},
        {"main.dat's flush fails after the board rewrote the record",
         true,
         {Op::sync, "main.dat", 1, writeInto("main.dat", 0, raisedRecord)},
         earlierLog + chatCornerLine,
         "",
         true,
         "main.dat has changed since: its byte 64 is not the removal's"},
    };
    for (const auto &c : cases) {
        TestHost t;
        putChatCornerDoor(t.files);
        if (!c.logThere)
            t.files.erase("log.txt");
        const std::string mainBefore = *t.files.get("main.dat");
        writeDuring(t, c.board);
        t.files.failOn(c.board.op, c.board.name, 0, 1);

        EXPECT_EQ(runKsweep(t), 1) << c.what;
        EXPECT_EQ(t.files.get("log.txt"), c.logAfter) << c.what;
        if (!c.baseAfter.empty()) {
            EXPECT_EQ(t.files.get("msga.dat"), c.baseAfter) << c.what;
        } else {
            EXPECT_EQ(t.files.get("msga.dat")->substr(0, base.size()), base) << c.what;
        }
        if (c.recordRaised) {
            EXPECT_EQ(t.files.get("main.dat"), withChatCornerRecord(mainBefore, raisedRecord)) << c.what;
        }
        if (c.board.name == "msga.dat") {
            EXPECT_EQ(t.files.get("msga.dat")->substr(2 * base.size()), boardMessage) << c.what;
        }
        EXPECT_TRUE(t.files.has("ksweep.jnl")) << c.what;
        EXPECT_TRUE(t.files.has("privatea.dat")) << c.what;
        ASSERT_EQ(t.console.errors.size(), 1u) << c.what;
        EXPECT_NE(t.console.errors[0].find("; " + c.mismatch + notTakenBack()), std::string::npos)
            << c.what << ": " << t.console.errors[0];

        t.files.beforeOperation = nullptr;
        const Files stopped = t.files.contents();
        t.console.errors.clear();
        EXPECT_EQ(runKsweep(t), 1) << c.what;
        EXPECT_EQ(t.files.contents(), stopped) << c.what;
    }
}

// Between the judgement of a file and its cut, the board appends a line:
// the undo proves the bytes again with the descriptor that cuts, finds the
// line, and cuts nothing. The recovery of a stopped night and a failing
// night's own undo alike.
TEST(RemovalBoardWrites, AWriteBetweenTheJudgementAndTheCutIsNotCut)
{
    const std::string changed = "log.txt has changed since: it is 92 bytes long, not 17 to 70";
    {
        TestHost t;
        putChatCornerDoor(t.files);
        stopNightBefore(t, Op::write, "main.dat");
        // The recovery's judgement opens log.txt first, its undo second.
        writeDuring(t, {Op::open, "log.txt", 2, appendTo("log.txt", boardLine)});
        EXPECT_EQ(runKsweep(t), 1);
        EXPECT_EQ(t.files.get("log.txt"), earlierLog + chatCornerLine + boardLine);
        EXPECT_TRUE(t.files.has("ksweep.jnl"));
        EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSWEEP20: " + changed + notTakenBack()});
    }
    {
        TestHost t;
        putChatCornerDoor(t.files);
        t.files.failOn(Op::write, "msga.dat", 0, 1);
        // The plan opens log.txt, then the judgement, then the undo.
        writeDuring(t, {Op::open, "log.txt", 3, appendTo("log.txt", boardLine)});
        EXPECT_EQ(runKsweep(t), 1);
        EXPECT_EQ(t.files.get("log.txt"), earlierLog + chatCornerLine + boardLine);
        EXPECT_EQ(t.files.get("msga.dat"), message(41, "01/20/96  22:15"));
        EXPECT_TRUE(t.files.has("ksweep.jnl"));
        ASSERT_EQ(t.console.errors.size(), 1u);
        EXPECT_EQ(t.console.errors[0],
                  "KSWEEP20: cannot write msga.dat: Input/output error; " + changed + notTakenBack());
    }
}

// The journal is linked in, and then the directory's flush fails: it
// describes a removal that wrote nothing, and goes at once, so that the
// next night has nothing to undo and frees the area as a clean night does.
TEST(RemovalBoardWrites, AJournalWhoseCreateFailedAfterItsLinkIsRemoved)
{
    const WholeRun clean = wholeNight(putChatCornerDoor);
    for (const bool removalFails : {false, true}) {
        TestHost t;
        putChatCornerDoor(t.files);
        const Files before = t.files.contents();
        t.files.faultError = ENOSPC;
        t.files.beforeOperation = [&t](Op op, const std::string &name) {
            if (op == Op::link && name == "ksweep.jnl")
                t.files.failOn(Op::syncDirectory, ".", 0, 1);
        };
        if (removalFails)
            t.files.failOn(Op::remove, "ksweep.jnl", 0, 1);
        EXPECT_EQ(runKsweep(t), 1);
        Files expected = before;
        std::string line = "KSWEEP20: cannot create ksweep.jnl: No space left on device";
        if (removalFails) {
            expected["ksweep.jnl"] = *t.files.get("ksweep.jnl");
            line += "; nothing was written, but ksweep.jnl is left; the next night finds nothing of it written and "
                    "removes it";
        }
        EXPECT_EQ(t.files.contents(), expected) << removalFails;
        EXPECT_EQ(t.console.errors, std::vector<std::string>{line}) << removalFails;

        if (removalFails)
            continue;
        t.files.beforeOperation = nullptr;
        t.console.errors.clear();
        EXPECT_EQ(runKsweep(t), 0);
        EXPECT_EQ(t.files.contents(), clean.after);
        EXPECT_TRUE(t.console.errors.empty()) << t.console.errors.front();
    }
}

// The notice landed after a message the board appended between the check
// and the append; the journal is written anew with the notice where it
// landed. Stopped before anything is taken back, the next night finds the
// journal matching the door, takes the notice and the line back, and keeps
// the board's message.
TEST(RemovalBoardWrites, ANoticeThatLandedAfterTheBoardsMessageIsFoundThereByTheNextNight)
{
    TestHost t;
    putChatCornerDoor(t.files);
    const std::string base = *t.files.get("msga.dat");
    bool boardWrote = false;
    MemoryDirectory &files = t.files;
    t.files.beforeOperation = [&](Op op, const std::string &name) {
        if (op == Op::write && name == "msga.dat" && !boardWrote) {
            boardWrote = true;
            appendTo("msga.dat", boardMessage)(files);
        }
        if (op == Op::truncate && name == "log.txt")
            throw testing_doubles::Stopped{};
    };
    EXPECT_THROW(runKsweep(t), testing_doubles::Stopped);
    // Killed there: what the kernel holds stays.
    ASSERT_EQ(t.files.get("msga.dat")->size(), base.size() + 2 * boardMessage.size());

    t.files.beforeOperation = nullptr;
    EXPECT_EQ(runKsweep(t), 0);
    EXPECT_EQ(t.files.get("msga.dat"), base + boardMessage);
    EXPECT_EQ(t.files.get("log.txt"), earlierLog);
    EXPECT_FALSE(t.files.has("ksweep.jnl"));
    EXPECT_EQ(t.console.errors,
              std::vector<std::string>{"KSWEEP20: undid the removal of Chat Corner (area a) that a stopped run left "
                                       "unfinished; the area is freed anew if it is still due"});
}
