// KSWEEP20 --dry-run by an account that may only read the door (a monitor):
// it writes nothing, so it needs no more, and it foresees the night that
// the board's account runs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

namespace {

constexpr uid_t boardUser = 65534; // nobody
constexpr uid_t monitorUser = 4242;

const std::string nightTime = "@1996-03-05 14:07:00";

// `program` run in `dir` as `uid` (with no groups), with `arguments`.
e2e::RunResult runAs(uid_t uid, const e2e::TempDir &dir, const std::string &program,
                     const std::vector<std::string> &arguments)
{
    e2e::RunOptions options;
    options.fakeTime = "";
    options.arguments = {
        "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),       "--clear-groups", "env",
        "FAKETIME=" + nightTime,          "LD_PRELOAD=" + e2e::faketimeLibrary(), program};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    return e2e::runIn(dir.path(), "/usr/bin/setpriv", options);
}

} // namespace

TEST(ReadOnlyDryRun, AMonitorPreviewsTheBoardsNightWithoutTheRightToWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs the dry run as two other accounts";
    e2e::TempDir programs;
    const std::string ksweep = e2e::copyRunnableByEveryone(programs, e2e::ksweepPath());
    e2e::TempDir dir;
    e2e::writeSampleNightDoor(dir);
    dir.put("log.txt", "Earlier line\r\n");
    ASSERT_EQ(::chown(dir.path().c_str(), boardUser, boardUser), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    for (const std::string &name : dir.names()) {
        ASSERT_EQ(::chown(dir.file(name).c_str(), boardUser, boardUser), 0);
        ASSERT_EQ(::chmod(dir.file(name).c_str(), 0644), 0);
    }
    const auto before = dir.contents();

    const auto board = runAs(boardUser, dir, ksweep, {"--dry-run"});
    const auto monitor = runAs(monitorUser, dir, ksweep, {"--dry-run"});
    EXPECT_EQ(board.status, 0) << board.err;
    EXPECT_EQ(monitor.status, 0) << monitor.err;
    EXPECT_EQ(monitor.err, "");
    EXPECT_EQ(monitor.out, board.out);
    EXPECT_EQ(monitor.out.rfind(e2e::sampleNightScreen, 0), 0u) << monitor.out;
    EXPECT_EQ(dir.contents(), before);

    // What the board's own night then does is what both foresaw.
    const auto night = runAs(boardUser, dir, ksweep, {});
    EXPECT_EQ(night.status, 0) << night.err;
    EXPECT_EQ(night.out, e2e::sampleNightScreen);

    // A file the board may not write is foreseen as the night meets it,
    // whoever previews it.
    e2e::TempDir guarded;
    e2e::writeSampleNightDoor(guarded);
    guarded.put("log.txt", "Earlier line\r\n");
    ASSERT_EQ(::chown(guarded.path().c_str(), boardUser, boardUser), 0);
    ASSERT_EQ(::chmod(guarded.path().c_str(), 0755), 0);
    for (const std::string &name : guarded.names())
        ASSERT_EQ(::chown(guarded.file(name).c_str(), boardUser, boardUser), 0);
    ASSERT_EQ(::chmod(guarded.file("log.txt").c_str(), 0444), 0);
    for (const uid_t uid : {boardUser, monitorUser}) {
        const auto preview = runAs(uid, guarded, ksweep, {"--dry-run"});
        EXPECT_EQ(preview.status, 1) << uid;
        EXPECT_EQ(preview.err, "KSWEEP20: cannot write log.txt: Permission denied\n") << uid;
    }
}
