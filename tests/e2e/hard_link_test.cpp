// A door file that is a second name of a file elsewhere (a hard link, which
// a member of the door's group can make where the kernel does not protect
// them) is never written through: the night ends with status 1 and says
// why, and the other file keeps its bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

TEST(HardLinkedDoorFile, TheNightRefusesToWriteThroughIt)
{
    for (const char *name : {"log.txt", "main.dat", "msga.dat"}) {
        SCOPED_TRACE(name);
        e2e::TempDir door;
        e2e::writeSampleNightDoor(door);
        e2e::TempDir outside;
        const std::string held = door.get(name).value_or("the board's own line\n");
        outside.put("bashrc", held);
        ::unlink(door.file(name).c_str());
        ASSERT_EQ(::link(outside.file("bashrc").c_str(), door.file(name).c_str()), 0);

        const e2e::RunResult night = e2e::runIn(door.path(), e2e::ksweepPath());
        EXPECT_EQ(night.status, 1) << night.err;
        EXPECT_NE(night.err.find(std::string(name) + ": it has another name (a hard link), which may lie outside "
                                                     "the door"),
                  std::string::npos)
            << night.err;
        EXPECT_EQ(outside.get("bashrc"), held);
    }
}
