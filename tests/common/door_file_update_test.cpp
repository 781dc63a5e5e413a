#include <gtest/gtest.h>

#include <cerrno>

#include <optional>
#include <string>
#include <vector>

#include "common/door_file_update.h"
#include "tests/doubles/memory_directory.h"

using common::DoorFileUpdate;
using testing_doubles::MemoryDirectory;
using testing_doubles::Op;

namespace {

// Two 4-byte records written into "data.dat", the file either made by the
// update or there before it with "old!" (which the first record covers and
// the second grows past); `failing` fails once, if given.
std::optional<std::string> afterUpdate(bool existed, std::optional<Op> failing, bool &committed,
                                       DoorFileUpdate::Undo undo = DoorFileUpdate::Undo::byUpdate)
{
    MemoryDirectory files;
    if (existed)
        files.put("data.dat", "old!");
    if (failing)
        files.failOn(*failing, "data.dat", 0, 1);
    DoorFileUpdate update(files, "data.dat", DoorFileUpdate::Writes::atAnyPlace, undo);
    EXPECT_TRUE(update.openOrCreate());
    EXPECT_EQ(update.created(), !existed);
    update.writeRecord(0, "AAAA");
    update.writeRecord(1, "BBBB");
    committed = update.commit();
    return files.get("data.dat");
}

} // namespace

TEST(DoorFileUpdate, AFailureRemovesOnlyAFileTheUpdateCreated)
{
    struct Case {
        bool existed;
        std::optional<Op> failing;
        bool committed;
        std::optional<std::string> left;
    };
    const Case cases[] = {
        {false, std::nullopt, true, "AAAABBBB"},
        {true, std::nullopt, true, "AAAABBBB"},
        // After a failed write the later ones are not tried.
        {false, Op::write, false, std::nullopt},
        {true, Op::write, false, "old!"},
        {false, Op::sync, false, std::nullopt},
        // Written but maybe not on the disk: put back as it was.
        {true, Op::sync, false, "old!"},
        {false, Op::close, false, std::nullopt},
        {true, Op::close, false, "old!"},
        {true, Op::size, false, "old!"},
        {true, Op::read, false, "old!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.existed ? "existing" : "created") + " file, failing op " +
                     (c.failing ? std::to_string(static_cast<int>(*c.failing)) : "none"));
        bool committed = false;
        EXPECT_EQ(afterUpdate(c.existed, c.failing, committed), c.left);
        EXPECT_EQ(committed, c.committed);
    }
}

// A caller with a journal of its own takes the bytes back itself: a failed
// update only closes, leaving the file as its writes left it.
TEST(DoorFileUpdate, UndoneByAJournalAFailedUpdateOnlyClosesTheFile)
{
    const struct {
        bool existed;
        Op failing;
        std::optional<std::string> left;
    } cases[] = {
        {false, Op::write, ""},       {true, Op::write, "old!"},     {false, Op::sync, "AAAABBBB"},
        {true, Op::sync, "AAAABBBB"}, {true, Op::close, "AAAABBBB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.existed ? "existing" : "created") + " file, failing op " +
                     std::to_string(static_cast<int>(c.failing)));
        bool committed = true;
        EXPECT_EQ(afterUpdate(c.existed, c.failing, committed, DoorFileUpdate::Undo::byJournal), c.left);
        EXPECT_FALSE(committed);
    }
}

TEST(DoorFileUpdate, RollBackAfterAFailedReadLeavesAnExistingFileAndRemovesANewOne)
{
    MemoryDirectory files;
    files.put("kept.dat", "data");
    DoorFileUpdate kept(files, "kept.dat");
    ASSERT_TRUE(kept.openOrCreate());
    kept.rollBack();
    EXPECT_EQ(files.get("kept.dat"), "data");

    DoorFileUpdate made(files, "made.dat");
    ASSERT_TRUE(made.openOrCreate());
    made.rollBack();
    EXPECT_FALSE(files.has("made.dat"));
}

// The update creates only through an exclusive create, which never takes
// an existing file.
TEST(DoorFileUpdate, NoCreateTakesAnExistingFileAndOpenExistingNeverCreates)
{
    MemoryDirectory files;
    files.put("there.dat", "x");
    const platform::Opened there = files.open("there.dat", platform::Directory::Creation::exclusive);
    EXPECT_FALSE(there);
    EXPECT_EQ(there.failure.error, EEXIST);
    DoorFileUpdate missing(files, "missing.dat");
    EXPECT_FALSE(missing.openExisting());
    EXPECT_EQ(missing.failure().error, ENOENT);
    EXPECT_FALSE(files.has("missing.dat"));
    EXPECT_EQ(files.get("there.dat"), "x");
}

TEST(DoorFileUpdate, AppendWritesAtTheEndAndAFailedSizeIsAFailure)
{
    MemoryDirectory files;
    files.put("log.txt", "one\r\n");
    DoorFileUpdate log(files, "log.txt", DoorFileUpdate::Writes::atEnd);
    ASSERT_TRUE(log.openOrCreate());
    EXPECT_TRUE(log.append("two\r\n"));
    EXPECT_TRUE(log.commit());
    EXPECT_EQ(files.get("log.txt"), "one\r\ntwo\r\n");

    files.failOn(Op::size, "new.txt");
    DoorFileUpdate fresh(files, "new.txt", DoorFileUpdate::Writes::atEnd);
    ASSERT_TRUE(fresh.openOrCreate());
    EXPECT_FALSE(fresh.append("line\r\n"));
    EXPECT_FALSE(fresh.commit());
    EXPECT_FALSE(files.has("new.txt"));
}

// A disk that fills up part-way through the write: the existing file is
// left exactly as it was, whether the write went past its end, covered its
// only record or covered a stray tail shorter than a record.
TEST(DoorFileUpdate, AWriteTornPartWayLeavesAnExistingFileAsItWas)
{
    const struct {
        const char *name;
        std::string before;
        std::int64_t index;
    } cases[] = {
        {"after the last record", "rec0rec1", 2},
        {"over the only record", "rec0", 0},
        {"over a stray tail", "rec0rec1ta", 2},
        {"into an empty file", "", 0},
    };
    for (const auto &c : cases) {
        for (std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(keep) + " bytes written");
            MemoryDirectory files;
            files.put("data.dat", c.before);
            files.failWritePartWay("data.dat", keep);
            DoorFileUpdate update(files, "data.dat");
            ASSERT_TRUE(update.openOrCreate());
            EXPECT_FALSE(update.writeRecord(c.index, "NEW!"));
            EXPECT_FALSE(update.commit());
            EXPECT_EQ(files.get("data.dat"), c.before);
            // And on the disk, not only in the cache.
            files.loseUnflushed();
            EXPECT_EQ(files.get("data.dat"), c.before);
        }
    }
}

TEST(DoorFileUpdate, ATornAppendIsCutBackOffAnExistingFileAndANewOneRemoved)
{
    for (bool existed : {true, false}) {
        MemoryDirectory files;
        if (existed)
            files.put("log.txt", "one\r\n");
        files.failWritePartWay("log.txt", 3);
        DoorFileUpdate log(files, "log.txt", DoorFileUpdate::Writes::atEnd);
        ASSERT_TRUE(log.openOrCreate());
        EXPECT_FALSE(log.append("two\r\n"));
        EXPECT_FALSE(log.commit());
        EXPECT_EQ(files.get("log.txt"), existed ? std::optional<std::string>("one\r\n") : std::nullopt);
    }
}

// Another run appends between this one's open and its write: in append
// mode neither line overwrites the other.
TEST(DoorFileUpdate, AppendsOfTwoWritersBothLandWhole)
{
    MemoryDirectory files;
    files.put("log.txt", "one\r\n");
    bool otherDone = false;
    files.beforeOperation = [&](Op op, const std::string &) {
        if (op != Op::write || otherDone)
            return;
        otherDone = true;
        auto other = files.open("log.txt", platform::Directory::Creation::none, DoorFileUpdate::Writes::atEnd).file;
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(other->append("other\r\n"));
        EXPECT_TRUE(other->close());
    };
    DoorFileUpdate log(files, "log.txt", DoorFileUpdate::Writes::atEnd);
    ASSERT_TRUE(log.openOrCreate());
    EXPECT_TRUE(log.append("two\r\n"));
    EXPECT_TRUE(log.commit());
    EXPECT_EQ(files.get("log.txt"), "one\r\nother\r\ntwo\r\n");
}

// The open finds no file, then another run creates it before this one's
// create: that file is opened and written, in either mode (an appended
// line, or a record after theirs); a failure then puts it back as the other
// run left it instead of removing it.
TEST(DoorFileUpdate, ACreateThatLosesTheRaceTakesTheOtherRunsFile)
{
    for (auto writes : {DoorFileUpdate::Writes::atAnyPlace, DoorFileUpdate::Writes::atEnd}) {
        const bool appending = writes == DoorFileUpdate::Writes::atEnd;
        const std::string mine = appending ? "mine\r\n" : "mine  \r\n";
        for (bool failing : {false, true}) {
            SCOPED_TRACE(std::string(appending ? "appending" : "records") + (failing ? ", write fails" : ""));
            MemoryDirectory files;
            files.beforeOperation = [&](Op op, const std::string &name) {
                if (op == Op::create && !files.has(name))
                    files.put(name, "theirs\r\n");
            };
            if (failing)
                files.failWritePartWay("shared.txt", 2);
            DoorFileUpdate update(files, "shared.txt", writes);
            ASSERT_TRUE(update.openOrCreate());
            EXPECT_FALSE(update.created());
            EXPECT_EQ(appending ? update.append(mine) : update.writeRecord(1, mine), !failing);
            EXPECT_EQ(update.commit(), !failing);
            EXPECT_EQ(files.get("shared.txt"), failing ? "theirs\r\n" : "theirs\r\n" + mine);
        }
    }
}

TEST(DoorFileUpdate, AFileThatExistedAndWouldNotOpenIsNotTriedAgain)
{
    MemoryDirectory files;
    files.put("data.dat", "kept");
    files.failOn(Op::open, "data.dat", 0, 1);
    std::vector<Op> operations;
    files.beforeOperation = [&](Op op, const std::string &) { operations.push_back(op); };
    DoorFileUpdate update(files, "data.dat");
    EXPECT_FALSE(update.openOrCreate());
    EXPECT_EQ(operations, (std::vector<Op>{Op::open, Op::create}));
    EXPECT_EQ(update.failure().operation, "open");
    EXPECT_EQ(files.get("data.dat"), "kept");
}
