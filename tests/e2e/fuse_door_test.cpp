#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

// Boards are often kept on file systems that cannot make a file without a
// name (O_TMPFILE) and may lack hard links or a rename that refuses to
// replace: FUSE, CIFS, NFS, 9p. bindfs is such a one (FUSE over a real
// folder), so the same run is made in a plain folder and in a bindfs mount
// of another, and every byte they leave must agree.
namespace {

// A bindfs mount of a fresh folder, or why there is none.
class BindfsMount {
public:
    BindfsMount()
    {
        std::filesystem::create_directory(backing_.path() + "/files");
        if (::geteuid() != 0) {
            whyNot_ = "FUSE mounts need root here (/dev/fuse is root's)";
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            whyNot_ = "no usable /dev/fuse";
            return;
        }
        const std::string command =
            "bindfs --no-allow-other '" + backing_.path() + "/files' '" + mount_.path() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            whyNot_ = "bindfs could not mount (not installed, or FUSE refused here)";
            return;
        }
        mounted_ = true;
    }
    ~BindfsMount()
    {
        if (mounted_ && std::system(("fusermount -u '" + mount_.path() + "'").c_str()) != 0)
            std::cerr << "could not unmount " << mount_.path() << "\n";
    }
    BindfsMount(const BindfsMount &) = delete;
    BindfsMount &operator=(const BindfsMount &) = delete;

    const std::string &whyNot() const { return whyNot_; }
    // The door as the programs see it: the mount.
    const e2e::TempDir &door() const { return mount_; }

    // Whether the mount makes a file without a name, as a local disk does;
    // where it does not, the run took the named-temporary way.
    bool makesUnnamedFiles() const
    {
        const int fd = ::open(mount_.path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }

private:
    e2e::TempDir backing_;
    e2e::TempDir mount_;
    bool mounted_ = false;
    std::string whyNot_;
};

// KSWEEP20 with `options` in both doors: the same status, screen and
// files, and nothing on standard error.
void expectTheSameRun(const e2e::TempDir &plain, const e2e::TempDir &fuse, const e2e::RunOptions &options)
{
    const e2e::RunResult onDisk = e2e::runIn(plain.path(), e2e::ksweepPath(), options);
    const e2e::RunResult onFuse = e2e::runIn(fuse.path(), e2e::ksweepPath(), options);
    ASSERT_EQ(onDisk.status, 0) << onDisk.err;
    EXPECT_EQ(onFuse.status, 0) << onFuse.err;
    EXPECT_EQ(onFuse.out, onDisk.out);
    EXPECT_EQ(onFuse.err, onDisk.err);
    EXPECT_EQ(fuse.names(), plain.names());
    for (const auto &[name, bytes] : plain.contents())
        EXPECT_EQ(fuse.get(name), bytes) << name;
}

} // namespace

TEST(FuseDoor, TheNightAndTheSettingsSaveLeaveWhatTheyLeaveOnALocalDisk)
{
    BindfsMount mount;
    if (!mount.whyNot().empty())
        GTEST_SKIP() << mount.whyNot();
    if (mount.makesUnnamedFiles())
        std::cout << "note: this bindfs makes files without a name; the named-temporary way is not taken\n";

    e2e::TempDir plain;
    const std::array<const e2e::TempDir *, 2> doors{&plain, &mount.door()};
    for (const e2e::TempDir *door : doors)
        e2e::writeSampleNightDoor(*door);

    // The night: four removals, each with its journal made whole first.
    e2e::RunOptions night;
    night.fakeTime = "@1996-03-05 14:07:00";
    expectTheSameRun(plain, mount.door(), night);

    // /C on a door without settings: maint.dat made whole, main2.dat too.
    for (const e2e::TempDir *door : doors) {
        std::filesystem::remove(door->file("maint.dat"));
        std::filesystem::remove(door->file("main2.dat"));
    }
    e2e::RunOptions configure;
    configure.arguments = {"/C"};
    configure.input = "30\n90\nynnnnnnnnnnnnnnn";
    expectTheSameRun(plain, mount.door(), configure);
    EXPECT_FALSE(mount.door().has("ksweep.$$$"));
}
