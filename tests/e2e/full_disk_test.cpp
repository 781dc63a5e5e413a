// A disk that fills up in the middle of a night, made real with the file
// size limit: the kernel writes what fits below it, then refuses the rest
// (EFBIG, the signal being ignored). The file that was being written must
// come out exactly as it was, and the night must end with status 1.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

const std::string nightTime = "@1996-03-05 14:07:00";

// KSWEEP20 in `dir` with files limited to 4 KiB (bash counts in KiB).
e2e::RunResult nightWithFilesUpTo4KiB(const e2e::TempDir &dir)
{
    e2e::RunOptions options;
    options.fakeTime = nightTime;
    options.arguments = {"-c", "ulimit -f 4 && trap '' XFSZ && exec \"$0\"", e2e::ksweepPath()};
    return e2e::runIn(dir.path(), "/bin/bash", options);
}

} // namespace

// The first removal's line, "Chat Corner  removed on 03/05/96 ...", has room
// for its first 26 bytes.
TEST(FullDisk, ALogLineThatDoesNotFitIsCutBackOff)
{
    e2e::TempDir dir;
    door_layout::writeSampleDoor(dir.path());
    dir.put("log.txt", std::string(4096 - 26 - 2, '.') + "\r\n");
    const auto before = dir.contents();

    const auto result = nightWithFilesUpTo4KiB(dir);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("Removing Chat Corner...  "), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Done..."), std::string::npos) << result.out;
    EXPECT_EQ(dir.contents(), before);
}

// msga.dat holds three records (3,660 bytes): 436 bytes of the notice fit.
TEST(FullDisk, ANoticeThatDoesNotFitIsCutBackOffTheBase)
{
    e2e::TempDir dir;
    door_layout::writeSampleDoor(dir.path());
    ASSERT_EQ(dir.get("msga.dat")->size(), 3660u);
    // The removal goes whole: its log line, already written, goes again.
    const auto before = dir.contents();

    const auto result = nightWithFilesUpTo4KiB(dir);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(result.out.find("Done..."), std::string::npos) << result.out;
    EXPECT_EQ(dir.contents(), before);
}
