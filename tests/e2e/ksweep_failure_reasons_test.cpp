// What goes wrong is said on standard error, the same with and without
// the dry run.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

namespace {

using Files = std::map<std::string, std::string>;

} // namespace

// The failure comes at the first removal, after the banner and the "Removing Chat Corner..." line,
// so both appear while "Done..." does not. The dry run has to meet the same obstacle as the real
// night, hence one set of expectations for both passes.
TEST(KsweepFailureReasons, AReadOnlyLogGivesTheSameExitAndReasonWithAndWithoutTheDryRun)
{
    for (const char *argument : {"--dry-run", ""}) {
        e2e::TempDir dir;
        e2e::writeSampleNightDoor(dir);
        dir.put("log.txt", "Earlier line\r\n");
        // The mode is set after the file is written, and the snapshot below is taken after both,
        // so it includes the earlier line.
        ASSERT_EQ(::chmod(dir.file("log.txt").c_str(), 0444), 0);
        const Files before = dir.contents();

        e2e::RunResult result;
        if (::geteuid() == 0) {
            // Root writes any file: run as an ordinary user who owns the door,
            // from a copy that user can reach wherever the build lies.
            e2e::TempDir programs;
            const std::string program = e2e::copyRunnableByEveryone(programs, e2e::ksweepPath());
            ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
            // Changing the owner leaves mode 0444 in place. The user can then write every other
            // file of the door, and the log alone is refused.
            for (const auto &name : dir.names())
                ASSERT_EQ(::chown(dir.file(name).c_str(), 65534, 65534), 0);
            e2e::RunOptions options;
            // The runner sets no clock here; env sets it further down, for the program alone, once
            // setpriv has changed the user.
            options.fakeTime = "";
            options.arguments = {"--reuid=65534",
                                 "--regid=65534",
                                 "--clear-groups",
                                 "env",
                                 "FAKETIME=" + e2e::sampleNightTime,
                                 "LD_PRELOAD=" + e2e::faketimeLibrary(),
                                 program};
            // It must follow the program's path to reach the program rather than env. The empty
            // string means no argument and is not passed on.
            if (*argument)
                options.arguments.push_back(argument);
            result = e2e::runIn(dir.path(), "/usr/bin/setpriv", options);
        } else {
            result = e2e::runKsweep(dir, *argument ? std::vector<std::string>{argument} : std::vector<std::string>{});
        }
        EXPECT_EQ(result.status, 1) << argument;
        EXPECT_EQ(result.err, "KSWEEP20: cannot write log.txt: Permission denied\n") << argument;
        EXPECT_TRUE(result.out.starts_with("Kestle Maintenance Utility v2.0\n")) << argument;
        EXPECT_NE(result.out.find("Removing Chat Corner...  \n"), std::string::npos) << argument;
        EXPECT_EQ(result.out.find("Done..."), std::string::npos) << argument;
        EXPECT_EQ(dir.contents(), before) << argument;
    }
}
