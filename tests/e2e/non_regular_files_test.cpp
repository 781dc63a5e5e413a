// A FIFO where a door file should be, as a caller with a shell on the
// board's account can leave one: neither program reads it as an empty file
// or puts a regular file in its place.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

bool isFifo(const e2e::TempDir &dir, const std::string &name)
{
    struct stat status {};
    return ::lstat(dir.file(name).c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

void makeFifo(const e2e::TempDir &dir, const std::string &name)
{
    ::unlink(dir.file(name).c_str());
    ASSERT_EQ(::mkfifo(dir.file(name).c_str(), 0666), 0);
}

const std::string nightTime = "@1996-03-05 14:07:00";

} // namespace

TEST(NonRegularFiles, KsliftRefusesAFifoUserFileAndTouchesNothing)
{
    e2e::TempDir dir;
    door_layout::writePreviousDoor(dir.path());
    const std::string main = *dir.get("main.dat");
    makeFifo(dir, "user.dat");
    const auto result = e2e::runIn(dir.path(), e2e::ksliftPath());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "KSLIFT20: cannot open user.dat: Invalid argument; nothing was converted\n");
    EXPECT_NE(result.out.find("USER.DAT Not Found!"), std::string::npos) << result.out;
    EXPECT_TRUE(isFifo(dir, "user.dat"));
    EXPECT_EQ(dir.get("main.dat"), main);
    EXPECT_FALSE(dir.has("user.cpy"));
}

TEST(NonRegularFiles, KsliftLeavesAFifoMessageBaseAndTheAreaDirectoryUnconverted)
{
    e2e::TempDir dir;
    door_layout::writePreviousDoor(dir.path());
    const std::string main = *dir.get("main.dat");
    makeFifo(dir, "msga.dat");
    const auto result = e2e::runIn(dir.path(), e2e::ksliftPath());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "KSLIFT20: cannot open msga.dat: Invalid argument; msga.dat and main.dat are not converted: "
                          "run KSLIFT20 again once this is mended\n");
    EXPECT_NE(result.out.find("Disk Error!"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Finished."), std::string::npos) << result.out;
    EXPECT_TRUE(isFifo(dir, "msga.dat"));
    EXPECT_FALSE(dir.has("msga.tmp"));
    // Still the previous layout, so KSWEEP20 keeps refusing until a later
    // upgrade has the whole door.
    EXPECT_EQ(dir.get("main.dat"), main);
}

TEST(NonRegularFiles, KsweepNeverPostsANoticeIntoAFifoBase)
{
    e2e::TempDir dir;
    door_layout::writeSampleDoor(dir.path());
    const std::string main = *dir.get("main.dat");
    makeFifo(dir, "msga.dat"); // Chat Corner, freed tonight
    e2e::RunOptions options;
    options.fakeTime = nightTime;
    const auto result = e2e::runIn(dir.path(), e2e::ksweepPath(), options);
    // A base that can be neither opened nor created ends the night.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("Removing Chat Corner...  \n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Done..."), std::string::npos) << result.out;
    EXPECT_TRUE(isFifo(dir, "msga.dat"));
    EXPECT_EQ(dir.get("main.dat"), main);
}

TEST(NonRegularFiles, KsweepTakesAFifoUserFileAsNoUserFileAndFails)
{
    e2e::TempDir dir;
    door_layout::writeSampleDoor(dir.path());
    makeFifo(dir, "user.dat");
    e2e::RunOptions options;
    options.fakeTime = nightTime;
    const auto result = e2e::runIn(dir.path(), e2e::ksweepPath(), options);
    // The night runs without the owners' calls, and says it could not look.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "KSWEEP20: cannot open user.dat: Invalid argument; no owner's last call was looked at\n");
    EXPECT_NE(result.out.find("Done..."), std::string::npos) << result.out;
    // Retro Gaming goes only by its owner's calls, which are unknown now.
    EXPECT_NE(result.out.find("Removing Chat Corner"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Removing Retro Gaming"), std::string::npos) << result.out;
    EXPECT_TRUE(isFifo(dir, "user.dat"));
}
