#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/door_file_update.h"
#include "tests/doubles/memory_directory.h"

using common::DoorFileUpdate;
using testing_doubles::MemoryDirectory;
using testing_doubles::Op;

namespace {

// Two 4-byte records written into "data.dat", the file either made by the
// update or there before it with "old!"; `failing` fails once, if given.
std::optional<std::string> afterUpdate(bool existed, std::optional<Op> failing, bool &committed)
{
    MemoryDirectory files;
    if (existed)
        files.put("data.dat", "old!");
    if (failing)
        files.failOn(*failing, "data.dat", 0, 1);
    DoorFileUpdate update(files, "data.dat");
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
        {true, Op::sync, false, "AAAABBBB"},
        {false, Op::close, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.existed ? "existing" : "created") + " file, failing op " +
                     (c.failing ? std::to_string(static_cast<int>(*c.failing)) : "none"));
        bool committed = false;
        EXPECT_EQ(afterUpdate(c.existed, c.failing, committed), c.left);
        EXPECT_EQ(committed, c.committed);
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

TEST(DoorFileUpdate, CreateNewNeverTakesAnExistingFileAndOpenExistingNeverCreates)
{
    MemoryDirectory files;
    files.put("there.dat", "x");
    EXPECT_FALSE(DoorFileUpdate(files, "there.dat").createNew());
    EXPECT_FALSE(DoorFileUpdate(files, "missing.dat").openExisting());
    EXPECT_FALSE(files.has("missing.dat"));
    EXPECT_EQ(files.get("there.dat"), "x");
}

TEST(DoorFileUpdate, AppendWritesAtTheEndAndAFailedSizeIsAFailure)
{
    MemoryDirectory files;
    files.put("log.txt", "one\r\n");
    DoorFileUpdate log(files, "log.txt");
    ASSERT_TRUE(log.openOrCreate());
    EXPECT_TRUE(log.append("two\r\n"));
    EXPECT_TRUE(log.commit());
    EXPECT_EQ(files.get("log.txt"), "one\r\ntwo\r\n");

    files.failOn(Op::size, "new.txt");
    DoorFileUpdate fresh(files, "new.txt");
    ASSERT_TRUE(fresh.openOrCreate());
    EXPECT_FALSE(fresh.append("line\r\n"));
    EXPECT_FALSE(fresh.commit());
    EXPECT_FALSE(files.has("new.txt"));
}
