// Two runs on one door directory: the second waits for the first, and one
// that cannot get the directory within a minute gives up untouched.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/support/text_count.h"
#include "tools/layout/door_layout.h"

namespace {

using test_support::countOf;

// What the test holds, as another run would: flock on the directory.
class HeldDirectory {
public:
    explicit HeldDirectory(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldDirectory() { release(); }
    void release()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_;
};

// A door as KSLIFT20 leaves it: no settings, dates or log yet.
void writeFreshDoor(const e2e::TempDir &dir)
{
    door_layout::writeSampleDoor(dir.path());
    for (const char *name : {"maint.dat", "main2.dat", "log.txt"})
        ::unlink(dir.file(name).c_str());
}

const std::string nightTime = "@1996-03-05 14:07:00";

} // namespace

TEST(OneRunAtATime, TwoNightsStartedTogetherFreeEachAreaOnce)
{
    e2e::TempDir reference;
    writeFreshDoor(reference);
    e2e::RunOptions night;
    night.fakeTime = nightTime;
    const auto alone = e2e::runIn(reference.path(), e2e::ksweepPath(), night);
    ASSERT_EQ(alone.status, 0);
    const auto expected = reference.contents();
    ASSERT_NE(expected.count("log.txt"), 0u);

    const std::string script = "\"$1\" >\"$2/out1\" 2>\"$2/err1\" & a=$!\n"
                               "\"$1\" >\"$2/out2\" 2>\"$2/err2\" & b=$!\n"
                               "wait $a; echo $? >\"$2/status1\"; wait $b; echo $? >\"$2/status2\"\n";
    for (int pair = 0; pair < 4; ++pair) {
        e2e::TempDir door;
        e2e::TempDir scratch;
        writeFreshDoor(door);
        e2e::RunOptions both = night;
        both.arguments = {"-c", script, "sh", e2e::ksweepPath(), scratch.path()};
        ASSERT_EQ(e2e::runIn(door.path(), "/bin/sh", both).status, 0);
        EXPECT_EQ(scratch.get("status1"), "0\n") << pair;
        EXPECT_EQ(scratch.get("status2"), "0\n") << pair;
        // One night freed the areas, the other found nothing left to free.
        const std::string out = *scratch.get("out1") + *scratch.get("out2");
        for (const char *area : {"Chat Corner", "Retro Gaming", "Night Sky"})
            EXPECT_EQ(countOf(out, std::string("Removing ") + area + "..."), 1) << pair << area;
        EXPECT_EQ(countOf(out, "Done..."), 2) << pair;
        // Byte for byte what one night leaves: each notice once, whole log lines.
        EXPECT_EQ(door.contents(), expected) << pair;
    }
}

TEST(OneRunAtATime, ANightWaitsForTheRunThatHoldsTheDirectory)
{
    e2e::TempDir door;
    door_layout::writeSampleDoor(door.path());
    HeldDirectory other(door.path());
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        other.release();
    });
    // Ten times the pace: the minute's patience is six seconds here.
    const auto result = e2e::runIn(door.path(), e2e::ksweepPath());
    release.join();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "KSWEEP20: another run holds " + door.path() + "; waiting up to 60 seconds\n");
    EXPECT_NE(result.out.find("Removing Chat Corner"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Done..."), std::string::npos) << result.out;
}

TEST(OneRunAtATime, HeldForAMinuteEitherProgramEndsWithStatusOneUntouched)
{
    struct Case {
        std::string program;
        std::string name;
        bool previous;
    };
    for (const Case &c : {Case{e2e::ksweepPath(), "KSWEEP20", false}, Case{e2e::ksliftPath(), "KSLIFT20", true}}) {
        e2e::TempDir door;
        if (c.previous)
            door_layout::writePreviousDoor(door.path());
        else
            writeFreshDoor(door);
        const auto before = door.contents();
        HeldDirectory other(door.path());
        e2e::RunOptions options;
        options.fakeTime = "@1996-03-05 14:07:00 x100";
        const auto result = e2e::runIn(door.path(), c.program, options);
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.err, c.name + ": another run holds " + door.path() + "; waiting up to 60 seconds\n" + c.name +
                                  ": another run still holds " + door.path() + " after 60 seconds; nothing done\n");
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(door.contents(), before) << c.name;
    }
}
