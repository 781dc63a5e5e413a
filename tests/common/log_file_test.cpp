#include <gtest/gtest.h>

#include "common/log_file.h"
#include "tests/doubles/memory_directory.h"

using testing_doubles::MemoryDirectory;
using testing_doubles::Op;

TEST(LogFile, FirstEntryCreatesTheFileLaterOnesAppendWithCrLf)
{
    MemoryDirectory files;
    EXPECT_TRUE(common::appendLogLine(files, "one"));
    EXPECT_TRUE(common::appendLogLine(files, "two"));
    EXPECT_EQ(files.get("log.txt"), "one\r\ntwo\r\n");
}

TEST(LogFile, AppendsToAnUpperCaseLogLeftByDos)
{
    MemoryDirectory files;
    files.put("LOG.TXT", "old\r\n");
    EXPECT_TRUE(common::appendLogLine(files, "new"));
    EXPECT_EQ(files.get("LOG.TXT"), "old\r\nnew\r\n");
    EXPECT_FALSE(files.has("log.txt"));
}

TEST(LogFile, ALineThatDidNotReachTheFileIsAFailure)
{
    for (Op op : {Op::write, Op::sync, Op::close, Op::size}) {
        MemoryDirectory files;
        files.failOn(op, "log.txt");
        EXPECT_FALSE(common::appendLogLine(files, "line"));
        // A log.txt this call created is not left behind empty.
        EXPECT_FALSE(files.has("log.txt")) << static_cast<int>(op);

        MemoryDirectory existing;
        existing.put("log.txt", "kept\r\n");
        existing.failOn(op, "log.txt");
        EXPECT_FALSE(common::appendLogLine(existing, "line"));
        EXPECT_TRUE(existing.has("log.txt"));
    }
}

TEST(LogFile, NeitherOpenedNorCreated)
{
    MemoryDirectory files;
    files.failOn(Op::open, "log.txt");
    files.failOn(Op::create, "log.txt");
    EXPECT_FALSE(common::appendLogLine(files, "line"));

    // An existing log that cannot be opened is never replaced by a new one.
    MemoryDirectory existing;
    existing.put("log.txt", "kept\r\n");
    existing.failOn(Op::open, "log.txt");
    EXPECT_FALSE(common::appendLogLine(existing, "line"));
    EXPECT_EQ(existing.get("log.txt"), "kept\r\n");
}
