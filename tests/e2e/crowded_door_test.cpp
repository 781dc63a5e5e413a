// A door directory that holds a great many other entries: what a run
// keeps of the listing is bounded by the names it asks for, not by what
// the directory holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

TEST(CrowdedDoor, EveryModeStaysSmallWhateverTheDirectoryHolds)
{
    if (e2e::addressSanitized)
        GTEST_SKIP() << "AddressSanitizer's shadow memory is far above the bound";
    e2e::TempDir door;
    e2e::writeSampleNightDoor(door);
    // 60,000 names of 247 bytes: some 15 MB of names, were they all kept.
    const std::string tail(240, 'y');
    for (int i = 0; i < 60000; ++i) {
        const std::string name = door.file("X" + std::to_string(1000000 + i) + tail);
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    for (const char *mode : {"/S", "--dry-run", ""}) {
        e2e::RunOptions options;
        if (*mode)
            options.arguments = {mode};
        const e2e::RunResult run = e2e::runIn(door.path(), e2e::ksweepPath(), options);
        EXPECT_EQ(run.status, 0) << mode << run.err;
        EXPECT_LT(run.peakKilobytes, 12 * 1024) << mode;
    }
}
