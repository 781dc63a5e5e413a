// What only the real directory has: modes and owners.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/record_io.h"
#include "platform/posix_directory.h"
#include "platform/posix_file.h"
#include "tests/platform/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

using Creation = platform::Directory::Creation;

constexpr uid_t boardUser = 65534;
constexpr gid_t boardGroup = 65534;

struct stat statusOf(const std::string &path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

TEST(PosixDirectory, ReplacedFileKeepsModeOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files away";
    test_support::TempFolder folder;
    folder.put("USER.DAT", "old");
    ASSERT_EQ(::chown(folder.file("USER.DAT").c_str(), boardUser, boardGroup), 0);
    ASSERT_EQ(::chmod(folder.file("USER.DAT").c_str(), 0660), 0);
    folder.put("user.cpy", "new");
    ASSERT_EQ(::chmod(folder.file("user.cpy").c_str(), 0600), 0);

    platform::PosixDirectory dir(folder.path());
    ASSERT_FALSE(dir.replace("user.cpy", "user.dat"));

    const struct stat result = statusOf(folder.file("USER.DAT"));
    EXPECT_EQ(result.st_mode & 07777, 0660u);
    EXPECT_EQ(result.st_uid, boardUser);
    EXPECT_EQ(result.st_gid, boardGroup);
    EXPECT_EQ(folder.get("USER.DAT"), "new");
}

// A sysop who is not root but belongs to the board's group cannot give the
// file to the board's user; the group, which lets the board go on writing,
// must still come over.
TEST(PosixDirectory, ReplacedByAMemberOfItsGroupTheFileKeepsItsGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set up another user";
    constexpr uid_t sysop = 4242;
    constexpr gid_t sysopGroup = 4242;
    test_support::TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    folder.put("USER.DAT", "old");
    ASSERT_EQ(::chown(folder.file("USER.DAT").c_str(), boardUser, boardGroup), 0);
    ASSERT_EQ(::chmod(folder.file("USER.DAT").c_str(), 0660), 0);

    const platform_tests::ChildEnd end = platform_tests::runInChild([&](int report) {
        const gid_t groups[] = {boardGroup};
        if (::setgroups(1, groups) != 0 || ::setgid(sysopGroup) != 0 || ::setuid(sysop) != 0)
            ::_exit(2);
        platform::PosixDirectory dir(folder.path());
        auto copy = dir.open("user.cpy", Creation::truncating).file;
        if (!copy || !copy->writeAt(0, "new") || !common::finishWritten(*copy))
            ::_exit(3);
        platform_tests::report(report, dir.replace("user.cpy", "user.dat") ? "failed" : "replaced");
    });
    ASSERT_EQ(end.exitStatus, 0);
    ASSERT_EQ(end.report, "replaced");

    const struct stat result = statusOf(folder.file("USER.DAT"));
    EXPECT_EQ(result.st_gid, boardGroup);
    EXPECT_EQ(result.st_mode & 07777, 0660u);
    EXPECT_EQ(folder.get("USER.DAT"), "new");
}

TEST(PosixDirectory, FilesCreatedAsRootBelongToTheDirectoryOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root gives created files away";
    test_support::TempFolder folder;
    ASSERT_EQ(::chown(folder.path().c_str(), boardUser, boardGroup), 0);
    folder.put("user.cpy", "stale"); // root's, and stays root's when truncated
    const mode_t oldMask = ::umask(022);
    platform::PosixDirectory dir(folder.path());
    auto fresh = dir.open("maint.dat", Creation::exclusive).file;
    auto temporary = dir.open("main.cpy", Creation::truncating).file;
    auto truncated = dir.open("user.cpy", Creation::truncating).file;
    ::umask(oldMask);
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(temporary, nullptr);
    ASSERT_NE(truncated, nullptr);

    for (const char *name : {"maint.dat", "main.cpy"}) {
        const struct stat status = statusOf(folder.file(name));
        EXPECT_EQ(status.st_uid, boardUser) << name;
        EXPECT_EQ(status.st_gid, boardGroup) << name;
        EXPECT_EQ(status.st_mode & 07777, 0644u) << name;
    }
    EXPECT_EQ(statusOf(folder.file("user.cpy")).st_uid, 0u);
}

TEST(PosixDirectory, AnExistingFileThatCannotBeOpenedIsNeverCreatedOver)
{
    test_support::TempFolder folder;
    // A directory in the way cannot be opened read-write; nothing may
    // replace it either.
    ASSERT_EQ(::mkdir(folder.file("MAIN2.DAT").c_str(), 0755), 0);
    platform::PosixDirectory dir(folder.path());
    EXPECT_FALSE(dir.open("main2.dat", Creation::none));
    EXPECT_FALSE(dir.open("main2.dat", Creation::exclusive));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"MAIN2.DAT"});
    ::rmdir(folder.file("MAIN2.DAT").c_str());
}

TEST(PosixDirectory, AFailedReadIsAnErrorNotAnEmptyRecord)
{
    test_support::TempFolder folder;
    folder.put("user.dat", std::string(210, 'u'));
    // Reads fail on a descriptor opened for writing only.
    platform::PosixFile file(::open(folder.file("user.dat").c_str(), O_WRONLY | O_CLOEXEC), "user.dat");
    std::string record;
    EXPECT_FALSE(common::readRecord(file, 0, 105, record));
    EXPECT_EQ(common::recordCount(file, 105), 2);
}

// A link to a device and a socket are not door files either; the device is
// never opened for writing, whatever it is.
TEST(PosixDirectory, ALinkToADeviceAndASocketCannotBeOpened)
{
    test_support::TempFolder folder;
    ASSERT_EQ(::symlink("/dev/null", folder.file("msgb.dat").c_str()), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder.file("user.dat");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);

    platform::PosixDirectory dir(folder.path());
    for (const char *name : {"msgb.dat", "user.dat"}) {
        EXPECT_FALSE(dir.open(name, Creation::none)) << name;
        EXPECT_FALSE(dir.open(name, Creation::none, platform::Directory::Writes::atEnd)) << name;
        EXPECT_FALSE(dir.open(name, Creation::truncating)) << name;
        EXPECT_FALSE(dir.open(name, Creation::exclusive)) << name;
    }
    ::close(listener);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"msgb.dat", "user.dat"}));
}

} // namespace
