// Both programs started by root (a system crontab) in a directory that the
// board's account owns: they work as that account, so what it placed there
// is never followed with root's rights; a root-owned directory that others
// may write is refused untouched.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

constexpr uid_t boardUser = 65534; // nobody, which has an account
constexpr gid_t boardGroup = 65534;

const std::string nightTime = "@1996-03-05 14:07:00";

// Hands the folder and the entries it holds at the time of the call to `uid`:`gid`; anything put
// there later keeps its creator's ownership, which some tests rely on. lchown changes a symbolic
// link itself, not what it points to. A failed ASSERT leaves only this helper, so the calling test
// goes on with the failure recorded.
void chownAll(const e2e::TempDir &dir, uid_t uid, gid_t gid)
{
    ASSERT_EQ(::chown(dir.path().c_str(), uid, gid), 0);
    for (const std::string &name : dir.names())
        ASSERT_EQ(::lchown(dir.file(name).c_str(), uid, gid), 0) << name;
}

// Uses lstat, so a symbolic link is described itself rather than its target. The function returns
// a value, which rules out ASSERT; after a failed lstat the caller gets the zeroed struct, with
// the failure already recorded.
struct stat statusOf(const std::string &path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Runs the night with the test's own rights, root's once REQUIRE_ROOT has passed, at a set start
// time without the x10 speed-up that RunOptions has by default.
e2e::RunResult night(const e2e::TempDir &dir)
{
    e2e::RunOptions options;
    options.fakeTime = nightTime;
    return e2e::runIn(dir.path(), e2e::ksweepPath(), options);
}

// Every entry of the folder belongs to `uid`:`gid`.
void expectOwnedBy(const e2e::TempDir &dir, uid_t uid, gid_t gid)
{
    // Only the entries are checked, not the folder's own owner, and an empty folder passes. A test
    // that expects a file to be created must therefore assert that it exists.
    for (const std::string &name : dir.names()) {
        const struct stat status = statusOf(dir.file(name));
        EXPECT_EQ(status.st_uid, uid) << name;
        EXPECT_EQ(status.st_gid, gid) << name;
    }
}

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body; inside a helper it would end only the helper.
#define REQUIRE_ROOT()                                                                                                 \
    if (::geteuid() != 0)                                                                                              \
    GTEST_SKIP() << "runs the programs as root"

} // namespace

TEST(RootInBoardDirectory, TheNightCreatesAndWritesOnlyTheBoardsOwnFiles)
{
    REQUIRE_ROOT();
    struct Case {
        uid_t uid;
        gid_t gid;
    };
    // An owner with an account, and a bare uid with the directory's group.
    for (const Case &c : {Case{boardUser, boardGroup}, Case{4242, 4243}}) {
        e2e::TempDir dir;
        door_layout::writeSampleDoor(dir.path());
        // With these gone the night has to create what it needs, so the ownership check covers
        // newly made files and not only ones handed over by chownAll.
        for (const char *name : {"maint.dat", "main2.dat", "log.txt"})
            ::unlink(dir.file(name).c_str());
        chownAll(dir, c.uid, c.gid);
        const auto result = night(dir);
        EXPECT_EQ(result.status, 0) << c.uid << result.err;
        EXPECT_EQ(result.err, "");
        // These come before expectOwnedBy because it looks only at names that are present and
        // would pass if the files had never been made.
        ASSERT_TRUE(dir.has("log.txt"));
        ASSERT_TRUE(dir.has("maint.dat"));
        expectOwnedBy(dir, c.uid, c.gid);
    }
}

TEST(RootInBoardDirectory, TheUpgradeReplacesFilesAsTheBoard)
{
    REQUIRE_ROOT();
    e2e::TempDir dir;
    door_layout::writePreviousDoor(dir.path());
    chownAll(dir, boardUser, boardGroup);
    const auto result = e2e::runIn(dir.path(), e2e::ksliftPath());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Finished."), std::string::npos) << result.out;
    EXPECT_EQ(statusOf(dir.file("main.dat")).st_size, 1056);
    // A replacement file made with root's rights would show uid 0 here, even though chownAll had
    // given the old one to the board.
    expectOwnedBy(dir, boardUser, boardGroup);
}

TEST(RootInBoardDirectory, AFailureSaysAsWhomTheRunWorked)
{
    REQUIRE_ROOT();
    const passwd *account = ::getpwuid(boardUser);
    ASSERT_NE(account, nullptr);
    // Copied into a string because getpwuid may reuse its storage on a later call.
    const std::string board = account->pw_name;
    // Builds the middle of the expected message. The path is the canonical one, so a temporary
    // folder reached through a symbolic link is expected under its resolved name.
    const auto as = [&](const e2e::TempDir &dir) {
        return " as " + board + " (the owner of " + std::filesystem::canonical(dir.path()).string() + ")";
    };

    // A log.txt of root's, which the board's account may not write.
    e2e::TempDir door;
    door_layout::writeSampleDoor(door.path());
    chownAll(door, boardUser, boardGroup);
    // Put in after chownAll, which would otherwise give it to the board. The explicit chown and
    // mode 0644 then leave the board's account able to read it but not to write it.
    door.put("log.txt", "");
    ASSERT_EQ(::chown(door.file("log.txt").c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(door.file("log.txt").c_str(), 0644), 0);
    const auto sweep = night(door);
    EXPECT_EQ(sweep.status, 1);
    EXPECT_EQ(sweep.err, "KSWEEP20: cannot write log.txt" + as(door) + ": Permission denied\n");

    // A directory the board's account may not write in.
    e2e::TempDir previous;
    door_layout::writePreviousDoor(previous.path());
    chownAll(previous, boardUser, boardGroup);
    // Takes write permission from the owner too. Root would normally not be held back by these
    // bits, so the expected "Permission denied" also shows that the upgrade works as the board.
    ASSERT_EQ(::chmod(previous.path().c_str(), 0555), 0);
    const auto before = previous.contents();
    const auto upgrade = e2e::runIn(previous.path(), e2e::ksliftPath());
    EXPECT_EQ(upgrade.status, 1);
    EXPECT_NE(upgrade.out.find("User Records... Disk Error!"), std::string::npos) << upgrade.out;
    EXPECT_EQ(upgrade.err, "KSLIFT20: cannot create user.cpy" + as(previous) +
                               ": Permission denied; nothing was converted: run KSLIFT20 again once this is mended\n");
    EXPECT_EQ(previous.contents(), before);
    ASSERT_EQ(::chmod(previous.path().c_str(), 0755), 0);
}

TEST(RootInBoardDirectory, ALinkTheBoardPlacedIsNotFollowedWithRootsRights)
{
    REQUIRE_ROOT();
    e2e::TempDir outside; // root's, readable by all
    ASSERT_EQ(::chmod(outside.path().c_str(), 0755), 0);
    outside.put("crontab", "root's file\n");
    ASSERT_EQ(::chmod(outside.file("crontab").c_str(), 0644), 0);
    outside.put("shadow", "root's base\n");
    ASSERT_EQ(::chmod(outside.file("shadow").c_str(), 0644), 0);

    struct Case {
        std::string name;
        bool hardLink;
        const char *target;
    };
    // log.txt a symbolic link: no removal line goes anywhere; msga.dat a
    // hard link (as made before the kernel's protection): no notice.
    for (const Case &c : {Case{"log.txt", false, "crontab"}, Case{"msga.dat", true, "shadow"}}) {
        e2e::TempDir dir;
        door_layout::writeSampleDoor(dir.path());
        ::unlink(dir.file(c.name).c_str());
        // Must come before the link is made: a hard link shares its inode with the target, so
        // changing its owner afterwards would give root's file outside to the board.
        chownAll(dir, boardUser, boardGroup);
        const std::string target = outside.file(c.target);
        if (c.hardLink)
            ASSERT_EQ(::link(target.c_str(), dir.file(c.name).c_str()), 0);
        else
            ASSERT_EQ(::symlink(target.c_str(), dir.file(c.name).c_str()), 0);
        const std::string main = *dir.get("main.dat");

        const auto result = night(dir);
        // Chat Corner's removal needs the file it cannot open as the board.
        EXPECT_EQ(result.status, 1) << c.name;
        // rfind with position 0 tests for a prefix. The word after "cannot" and the system's
        // reason at the end are left open, while the file, account and directory are checked
        // below.
        EXPECT_EQ(result.err.rfind("KSWEEP20: cannot ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(" " + c.name + " as " + std::string(::getpwuid(boardUser)->pw_name) +
                                  " (the owner of " + std::filesystem::canonical(dir.path()).string() + "): "),
                  std::string::npos)
            << result.err;
        // Shows that the run got as far as the removal, so the failure comes from the linked file
        // and not from an earlier refusal.
        EXPECT_NE(result.out.find("Removing Chat Corner"), std::string::npos) << c.name;
        EXPECT_EQ(outside.get(c.target), c.target == std::string("crontab") ? "root's file\n" : "root's base\n");
        EXPECT_EQ(statusOf(target).st_uid, 0u) << c.name;
        // The area's removal must not have reached main.dat when the run failed.
        EXPECT_EQ(dir.get("main.dat"), main) << c.name;
    }
}

TEST(RootInBoardDirectory, ARootDirectoryOthersMayWriteIsRefusedUntouched)
{
    REQUIRE_ROOT();
    struct Case {
        std::string program;
        std::string name;
        gid_t group;
        mode_t mode;
    };
    // Three ways for non-root users to have write access: a group other than root's (0775),
    // everyone with the sticky bit set (01777), and others while the group has no write bit
    // (0757).
    for (const Case &c :
         {Case{e2e::ksweepPath(), "KSWEEP20", boardGroup, 0775}, Case{e2e::ksweepPath(), "KSWEEP20", 0, 01777},
          Case{e2e::ksliftPath(), "KSLIFT20", 0, 0757}}) {
        e2e::TempDir dir;
        if (c.name == "KSLIFT20")
            door_layout::writePreviousDoor(dir.path());
        else
            door_layout::writeSampleDoor(dir.path());
        ASSERT_EQ(::chown(dir.path().c_str(), 0, c.group), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), c.mode), 0);
        const auto before = dir.contents();
        const auto result = c.name == "KSWEEP20" ? night(dir) : e2e::runIn(dir.path(), c.program);
        EXPECT_EQ(result.status, 1) << c.name;
        // Empty output means the refusal comes before the program prints its opening lines.
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, c.name + ": " + dir.path() + " is writable by non-root users; run as the board's user\n");
        EXPECT_EQ(dir.contents(), before) << c.name;
    }

    // Writable by root and root's group alone: the night runs as root.
    e2e::TempDir dir;
    door_layout::writeSampleDoor(dir.path());
    // The same mode as the first refused case above; the difference is the group, here the one the
    // folder was created with.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0775), 0);
    const auto result = night(dir);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Done..."), std::string::npos);
    expectOwnedBy(dir, 0, 0);
}

TEST(RootInBoardDirectory, ABoardClockThatIsNoSettingIsToldBeforeTheDirectoryIsLookedAt)
{
    REQUIRE_ROOT();
    e2e::TempDir dir;
    door_layout::writeSampleDoor(dir.path());
    // On its own this mode gets the directory refused with status 1, as in the test above. Status
    // 2 and the clock message therefore prove which check runs first.
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
    const auto before = dir.contents();
    e2e::RunOptions options;
    // A number with no y or d after it, so it matches none of the accepted forms.
    options.environment["KESTLE_CLOCK"] = "-28";
    const auto result = e2e::runIn(dir.path(), e2e::ksweepPath(), options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "KSWEEP20: KESTLE_CLOCK='-28' is none of -Ny (years back), -Nd (days back) or "
                          "@YYYY-MM-DD HH:MM (a starting instant)\n");
    EXPECT_EQ(dir.contents(), before);
}
