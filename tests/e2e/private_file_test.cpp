// The built KSWEEP20 whose deletion of a freed area's private file is
// refused (strace's fault injection, EACCES): the night says so and ends
// with status 1, the journal kept, and the next night deletes the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

namespace {

const char *const strace = "/usr/bin/strace";

// The night as it unlinks the file: by the name under the directory.
e2e::RunOptions refusedDeletion()
{
    return e2e::ksweepUnderStrace({"-qq", "-o", "/dev/null", "-P", "./privatea.dat", "-e", "trace=unlink,unlinkat",
                                   "-e", "inject=unlink,unlinkat:error=EACCES:when=1"},
                                  "@1996-03-05 14:07:00");
}

} // namespace

TEST(PrivateFile, ADeletionRefusedIsAFailedStepTheNextNightFinishes)
{
    if (::access(strace, X_OK) != 0)
        GTEST_SKIP() << "needs strace";
    e2e::TempDir dir;
    e2e::writeSampleNightDoor(dir);
    const e2e::RunResult refused = e2e::runIn(dir.path(), strace, refusedDeletion());
    EXPECT_EQ(refused.status, 1) << refused.err;
    // (strace says how it resolved the path on standard error too.)
    EXPECT_NE(refused.err.find("KSWEEP20: cannot remove privatea.dat: Permission denied; Chat Corner (area a) is "
                               "freed, but its private file is still there; ksweep.jnl is kept, and the next night "
                               "deletes the file once this is mended\n"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(dir.get("privatea.dat"));
    EXPECT_TRUE(dir.get("ksweep.jnl"));

    e2e::RunOptions plain;
    plain.fakeTime = "@1996-03-05 14:07:00";
    const e2e::RunResult next = e2e::runIn(dir.path(), e2e::ksweepPath(), plain);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.err.find("KSWEEP20: finished the removal of Chat Corner (area a) that a stopped run left "
                            "unfinished (its private file)"),
              std::string::npos)
        << next.err;
    EXPECT_FALSE(dir.get("privatea.dat"));
    EXPECT_FALSE(dir.get("ksweep.jnl"));
}
