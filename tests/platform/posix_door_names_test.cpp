// What a name in the door may lead to besides its own file: a second name
// of a file elsewhere, a file swapped in between the look and the open, a
// planted mode, and the named temporary a stopped run left.

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_directory.h"
#include "platform/posix_read_only.h"
#include "tests/support/temp_folder.h"

namespace {

using Creation = platform::Directory::Creation;
using Writes = platform::Directory::Writes;

struct stat statusOf(const std::string &path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

// A second name of a file outside the door (where the kernel lets anyone
// link another's file, fs.protected_hardlinks=0) is never written through:
// a write in place, an append or a cut would land on that file. Reading
// it is as harmless as reading it under its other name.
TEST(PosixDoorNames, AFileWithASecondNameIsNeverWrittenInPlace)
{
    test_support::TempFolder outside;
    outside.put("bashrc", "the board's own\n");
    test_support::TempFolder folder;
    for (const char *name : {"log.txt", "MAIN.DAT", "msga.dat"})
        ASSERT_EQ(::link(outside.file("bashrc").c_str(), folder.file(name).c_str()), 0) << name;
    folder.put("msgb.dat", "one name");
    platform::PosixDirectory dir(folder.path());

    for (const char *name : {"log.txt", "main.dat", "msga.dat"}) {
        for (const Writes writes : {Writes::atAnyPlace, Writes::atEnd}) {
            const platform::Opened opened = dir.open(name, Creation::none, writes);
            EXPECT_FALSE(opened) << name;
            EXPECT_EQ(opened.failure.error, EMLINK) << name;
        }
        EXPECT_TRUE(dir.open(name, Creation::none, Writes::never)) << name;
        EXPECT_TRUE(platform::openReadOnly(folder.path(), name).file) << name;
    }
    EXPECT_TRUE(dir.open("msgb.dat", Creation::none, Writes::atAnyPlace));
    EXPECT_TRUE(dir.open("msgb.dat", Creation::none, Writes::atEnd));
    EXPECT_EQ(outside.get("bashrc"), "the board's own\n");
}

// The file under the name changes between the look and the open: what was
// opened is not what was looked at, and it is refused, not read.
TEST(PosixDoorNames, AFileSwappedInAfterTheLookIsRefused)
{
    test_support::TempFolder folder;
    folder.put("main.dat", "looked at");
    folder.put("other", "swapped in");
    const std::string name = folder.file("main.dat");
    const std::string other = folder.file("other");
    const auto real = platform::realPosixCalls();
    platform::PosixCalls calls = *real;
    calls.openExisting = [real, name, other](const char *path, int flags) {
        if ((flags & O_PATH) == 0 && name == path)
            (void)std::rename(other.c_str(), name.c_str());
        return real->openExisting(path, flags);
    };
    platform::PosixDirectory dir(folder.path(), std::make_shared<const platform::PosixCalls>(calls));

    const platform::Opened opened = dir.open("main.dat", Creation::none, Writes::never);
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.failure.error, EAGAIN);
}

// A replaced file takes the read and write bits of the one it replaces,
// and nothing more: no set-id, sticky or execute bit of a planted file.
TEST(PosixDoorNames, AReplacedFileKeepsOnlyTheReadAndWriteBits)
{
    const struct {
        mode_t old;
        mode_t kept;
    } cases[] = {{0660, 0660}, {0644, 0644}, {06777, 0666}, {01755, 0644}, {02640, 0640}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.old);
        test_support::TempFolder folder;
        folder.put("msga.dat", "old");
        ASSERT_EQ(::chmod(folder.file("msga.dat").c_str(), c.old), 0);
        folder.put("msga.tmp", "new");
        platform::PosixDirectory dir(folder.path());
        ASSERT_FALSE(dir.replace("msga.tmp", "msga.dat"));
        EXPECT_EQ(statusOf(folder.file("msga.dat")).st_mode & 07777, c.kept);
        EXPECT_EQ(folder.get("msga.dat"), "new");
    }
}

// The named temporary a stopped run left goes before the first change a
// run makes, and never in a run that only reads (the dry run).
TEST(PosixDoorNames, TheStaleTemporaryGoesOnlyWhenTheRunChangesSomething)
{
    test_support::TempFolder folder;
    folder.put("main.dat", "areas");
    folder.put("ksweep.$$$", "left by a stopped run");
    platform::PosixDirectory dir(folder.path());

    EXPECT_TRUE(dir.open("main.dat", Creation::none, Writes::never));
    EXPECT_FALSE(dir.open("maint.dat", Creation::none, Writes::never));
    EXPECT_TRUE(folder.has("ksweep.$$$"));

    EXPECT_TRUE(dir.open("main.dat", Creation::none, Writes::atAnyPlace));
    EXPECT_FALSE(folder.has("ksweep.$$$"));
}

} // namespace
