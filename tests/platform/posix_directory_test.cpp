// What only the real directory has: modes and owners.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/record_io.h"
#include "platform/posix_directory.h"
#include "platform/posix_file.h"
#include "platform/posix_read_only.h"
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
    folder.put("user.cpy", "stale"); // root's: it goes, and the new one is the board's
    const mode_t oldMask = ::umask(022);
    platform::PosixDirectory dir(folder.path());
    auto fresh = dir.open("maint.dat", Creation::exclusive).file;
    auto temporary = dir.open("main.cpy", Creation::truncating).file;
    auto truncated = dir.open("user.cpy", Creation::truncating).file;
    ::umask(oldMask);
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(temporary, nullptr);
    ASSERT_NE(truncated, nullptr);

    for (const char *name : {"maint.dat", "main.cpy", "user.cpy"}) {
        const struct stat status = statusOf(folder.file(name));
        EXPECT_EQ(status.st_uid, boardUser) << name;
        EXPECT_EQ(status.st_gid, boardGroup) << name;
        EXPECT_EQ(status.st_mode & 07777, 0644u) << name;
    }
    EXPECT_EQ(folder.get("user.cpy"), "");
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

namespace {

// Whether anything opened `path` since the watch began (a FIFO's open
// would be seen by a writer waiting on it, a device's runs its driver).
class OpenWatch {
public:
    explicit OpenWatch(const std::string &path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(::inotify_add_watch(fd_, path.c_str(), IN_OPEN), 0) << path;
    }
    ~OpenWatch() { ::close(fd_); }
    bool opened() const
    {
        char events[4096];
        return ::read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

std::string linkOf(const std::string &path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return "missing";
    return S_ISLNK(status.st_mode) ? "link" : S_ISREG(status.st_mode) ? "regular" : "other";
}

} // namespace

// A FIFO under a door name, or reached through the running account's own
// link, is refused from a look at it: it is never opened at all.
TEST(PosixDirectory, AFifoIsLookedAtAndNeverOpened)
{
    test_support::TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.file("msga.dat").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("msga.dat", folder.file("msgb.dat").c_str()), 0);
    const OpenWatch watch(folder.file("msga.dat"));
    platform::PosixDirectory dir(folder.path());
    using Writes = platform::Directory::Writes;
    for (const char *name : {"msga.dat", "msgb.dat"}) {
        for (const Writes writes : {Writes::atAnyPlace, Writes::atEnd, Writes::never}) {
            const platform::Opened opened = dir.open(name, Creation::none, writes);
            EXPECT_FALSE(opened) << name;
            EXPECT_EQ(opened.failure.error, EINVAL) << name;
        }
        EXPECT_FALSE(dir.open(name, Creation::truncating)) << name;
        EXPECT_EQ(platform::openReadOnly(folder.path(), name).error, "not a regular file") << name;
    }
    EXPECT_FALSE(watch.opened());
    EXPECT_EQ(linkOf(folder.file("msgb.dat")), "link");
}

// Only the running account's own link is followed; one that another
// account placed is refused, and what it points at is never opened.
TEST(PosixDirectory, ALinkIsFollowedOnlyWhenItIsTheRunningAccountsOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a link of another account";
    test_support::TempFolder outside;
    outside.put("secret", "root's own\n");
    ASSERT_EQ(::chmod(outside.file("secret").c_str(), 0600), 0);
    test_support::TempFolder folder;
    const std::string link = folder.file("log.txt");
    ASSERT_EQ(::symlink(outside.file("secret").c_str(), link.c_str()), 0);
    platform::PosixDirectory dir(folder.path());

    auto own = dir.open("log.txt", Creation::none, platform::Directory::Writes::never).file;
    ASSERT_NE(own, nullptr);
    std::string bytes(11, '\0');
    EXPECT_EQ(own->readAt(0, bytes.data(), bytes.size()), 11);
    EXPECT_EQ(bytes, "root's own\n");
    own.reset();

    ASSERT_EQ(::lchown(link.c_str(), boardUser, boardGroup), 0);
    const OpenWatch watch(outside.file("secret"));
    using Writes = platform::Directory::Writes;
    for (const Writes writes : {Writes::atAnyPlace, Writes::atEnd, Writes::never}) {
        const platform::Opened planted = dir.open("log.txt", Creation::none, writes);
        EXPECT_FALSE(planted);
        EXPECT_EQ(planted.failure.error, ELOOP);
    }
    EXPECT_EQ(platform::openReadOnly(folder.path(), "log.txt").error,
              "a symbolic link of another account (not followed)");
    EXPECT_FALSE(watch.opened());
    EXPECT_EQ(outside.get("secret"), "root's own\n");
}

// A temporary is made afresh and exclusively: what a stale name held, a
// link or another name of a file outside, goes, and the file it reached
// is neither written nor emptied, nor given another owner or mode.
TEST(PosixDirectory, ATemporaryIsMadeAfreshNeverThroughALink)
{
    test_support::TempFolder outside;
    outside.put("secret", "keep me\n");
    ASSERT_EQ(::chmod(outside.file("secret").c_str(), 0600), 0);
    const struct stat before = statusOf(outside.file("secret"));
    test_support::TempFolder folder;
    ASSERT_EQ(::symlink(outside.file("secret").c_str(), folder.file("user.cpy").c_str()), 0);
    ASSERT_EQ(::symlink(outside.file("nothing-yet").c_str(), folder.file("msga.tmp").c_str()), 0);
    ASSERT_EQ(::link(outside.file("secret").c_str(), folder.file("main.cpy").c_str()), 0);
    folder.put("user.dat", "old users");

    platform::PosixDirectory dir(folder.path());
    for (const char *name : {"user.cpy", "main.cpy", "msga.tmp"}) {
        auto made = dir.open(name, Creation::truncating).file;
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->size(), 0) << name;
        EXPECT_TRUE(made->writeAt(0, "converted"));
        EXPECT_TRUE(common::finishWritten(*made));
    }
    EXPECT_EQ(folder.get("user.cpy"), "converted");
    EXPECT_EQ(folder.get("main.cpy"), "converted");
    EXPECT_EQ(linkOf(folder.file("user.cpy")), "regular");
    EXPECT_EQ(linkOf(folder.file("msga.tmp")), "regular");
    EXPECT_EQ(outside.names(), std::vector<std::string>{"secret"});
    EXPECT_EQ(outside.get("secret"), "keep me\n");
    const struct stat after = statusOf(outside.file("secret"));
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_nlink, 1u);

    // Nor is a link, or a file of two names, ever renamed over a door file
    // or given the door file's owner and mode.
    ASSERT_EQ(::unlink(folder.file("user.cpy").c_str()), 0);
    ASSERT_EQ(::symlink(outside.file("secret").c_str(), folder.file("user.cpy").c_str()), 0);
    ASSERT_EQ(::link(outside.file("secret").c_str(), folder.file("msgb.tmp").c_str()), 0);
    ASSERT_EQ(::chmod(folder.file("user.dat").c_str(), 0666), 0);
    const auto link = dir.replace("user.cpy", "user.dat");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->error, ELOOP);
    const auto twoNames = dir.replace("msgb.tmp", "user.dat");
    ASSERT_TRUE(twoNames);
    EXPECT_EQ(twoNames->error, EMLINK);
    EXPECT_EQ(folder.get("user.dat"), "old users");
    EXPECT_EQ(statusOf(outside.file("secret")).st_mode, before.st_mode);
    EXPECT_EQ(outside.get("secret"), "keep me\n");
}

// A spelling a listing found is used again only while it is there and the
// lower-case name is not: whatever the board renamed, made or removed
// since is seen.
TEST(PosixDirectory, ASpellingListedEarlierIsCheckedEachTime)
{
    struct Change {
        const char *what;
        const char *before; // the name the first lookup lists for
        const char *after;  // the board's change: renamed to this
        const char *found;  // what the next lookup uses, "" for nothing
    };
    const Change changes[] = {
        {"renamed to another spelling", "MAIN.DAT", "Main.dat", "Main.dat"},
        {"renamed to lower case", "MAIN.DAT", "main.dat", "main.dat"},
        {"removed", "MAIN.DAT", "", ""},
        {"made after a listing found nothing", "", "MAIN.DAT", "MAIN.DAT"},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        test_support::TempFolder folder;
        folder.put("user.dat", "users");
        if (*change.before)
            folder.put(change.before, "areas");
        platform::PosixDirectory dir(folder.path());
        EXPECT_EQ(dir.resolve("main.dat").value_or(""), change.before);
        if (*change.before && *change.after)
            ASSERT_EQ(::rename(folder.file(change.before).c_str(), folder.file(change.after).c_str()), 0);
        else if (*change.before)
            ASSERT_EQ(::unlink(folder.file(change.before).c_str()), 0);
        else
            folder.put(change.after, "areas");
        EXPECT_EQ(dir.resolve("main.dat").value_or(""), change.found);
        auto opened = dir.open("main.dat", Creation::none);
        EXPECT_EQ(static_cast<bool>(opened), *change.found != '\0');
    }
}
