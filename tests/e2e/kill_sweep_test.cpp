// The built KSWEEP20 killed with SIGKILL before one of its system calls,
// each that can change the door in turn (strace's fault injection), then
// run again: the door ends exactly as one night run to its end leaves it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

namespace {

using Files = std::map<std::string, std::string>;

const std::string nightTime = "@1996-03-05 14:07:00";
const char *const strace = "/usr/bin/strace";

// The calls that create, write, flush, cut, link, rename or delete a file,
// and the opens (a kill before one stops the night just as well).
const std::vector<std::string> changingCalls = {"openat", "write",    "pwrite64", "ftruncate", "fsync",  "fdatasync",
                                                "unlink", "unlinkat", "link",     "linkat",    "rename", "renameat2"};

// The sample night's door, and the same door on its first night after an
// upgrade: without maint.dat and main2.dat, which the night makes.
struct KillDoor {
    const char *name;
    bool firstNight;
};
const KillDoor doors[] = {{"sample night", false}, {"first night", true}};

void writeDoor(const e2e::TempDir &dir, const KillDoor &door)
{
    e2e::writeSampleNightDoor(dir);
    if (door.firstNight) {
        std::filesystem::remove(dir.file("maint.dat"));
        std::filesystem::remove(dir.file("main2.dat"));
    }
}

e2e::RunOptions underStrace(const std::vector<std::string> &straceArguments)
{
    return e2e::ksweepUnderStrace(straceArguments, nightTime);
}

// How many times the night makes each call.
std::map<std::string, int> callCounts(const e2e::TempDir &scratch, const KillDoor &door)
{
    e2e::TempDir dir;
    writeDoor(dir, door);
    const std::string counts = scratch.file("counts");
    std::string set;
    for (const std::string &call : changingCalls)
        set += (set.empty() ? "" : ",") + call;
    const auto traced = e2e::runIn(dir.path(), strace,
                                   underStrace({"-qq", "-c", "-U", "name,calls", "-o", counts, "-e", "trace=" + set}));
    EXPECT_EQ(traced.status, 0) << traced.err;
    // Lines "name calls", between a header, rules and the total.
    std::map<std::string, int> out;
    const std::string text = scratch.get("counts").value_or("");
    std::size_t line = 0;
    while (line < text.size()) {
        const std::size_t end = text.find('\n', line);
        const std::string row = text.substr(line, end == std::string::npos ? std::string::npos : end - line);
        line = end == std::string::npos ? text.size() : end + 1;
        char name[64] = {};
        int calls = 0;
        if (std::sscanf(row.c_str(), "%63s %d", name, &calls) == 2 && std::string(name) != "total")
            out[name] = calls;
    }
    return out;
}

} // namespace

TEST(KillSweep, KilledBeforeAnyChangingCallTheNextNightLeavesWhatOneWholeNightLeaves)
{
    if (::access(strace, X_OK) != 0)
        GTEST_SKIP() << "needs strace";
    e2e::TempDir scratch;
    e2e::RunOptions plain;
    plain.fakeTime = nightTime;
    int points = 0;
    for (const KillDoor &door : doors) {
        e2e::TempDir whole;
        writeDoor(whole, door);
        ASSERT_EQ(e2e::runIn(whole.path(), e2e::ksweepPath(), plain).status, 0) << door.name;
        const Files expected = whole.contents();

        const std::map<std::string, int> counts = callCounts(scratch, door);
        ASSERT_GT(counts.count("pwrite64"), 0u) << "the night wrote no record under strace";
        for (const auto &[call, times] : counts) {
            for (int n = 1; n <= times; ++n) {
                SCOPED_TRACE(std::string(door.name) + ": killed before " + call + " #" + std::to_string(n));
                e2e::TempDir dir;
                writeDoor(dir, door);
                const auto killed =
                    e2e::runIn(dir.path(), strace,
                               underStrace({"-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                                            "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(n)}));
                // strace gives the status of the program it ran: 128 + 9. A
                // call libfaketime made before the count (in its own shared
                // memory) may not come again; the night then runs to its end.
                EXPECT_TRUE(killed.status == 137 || killed.status == 0) << killed.status << killed.err;
                // The settings files are never seen empty or cut short.
                const Files left = dir.contents();
                for (const char *name : {"maint.dat", "main2.dat"})
                    if (left.count(name)) {
                        EXPECT_EQ(left.at(name), expected.at(name)) << name;
                    }
                EXPECT_FALSE(left.count("ksweep.$$$"));

                const auto again = e2e::runIn(dir.path(), e2e::ksweepPath(), plain);
                EXPECT_EQ(again.status, 0) << again.err;
                EXPECT_EQ(dir.contents(), expected);
                ++points;
            }
        }
    }
    RecordProperty("killPoints", points);
    EXPECT_GT(points, 100);
}

// A journal of 2 GiB (sparse: it takes no room in /tmp) under the journal's
// name is refused within 100 MB of address space: only the first bytes a
// journal can have are read. It is kept, and nothing else changes.
TEST(KillSweep, AJournalOfTwoGigabytesIsRefusedUnderAMemoryLimitAndKept)
{
    if (e2e::addressSanitized)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    e2e::TempDir dir;
    e2e::writeSampleNightDoor(dir);
    const Files before = dir.contents();
    constexpr std::uintmax_t size = std::uintmax_t{1} << 31;
    {
        std::ofstream(dir.file("ksweep.jnl"), std::ios::binary) << "KSJ1";
        std::filesystem::resize_file(dir.file("ksweep.jnl"), size);
    }
    e2e::RunOptions options;
    options.fakeTime = nightTime;
    options.arguments = {"-c", "ulimit -v 100000 && exec '" + e2e::ksweepPath() + "'"};
    const auto result = e2e::runIn(dir.path(), "/bin/sh", options);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(
        result.err.find("KSWEEP20: ksweep.jnl is not a journal this program wrote whole (it is longer than any journal "
                        "it writes); nothing done, and it is kept"),
        std::string::npos)
        << result.err;
    EXPECT_EQ(std::filesystem::file_size(dir.file("ksweep.jnl")), size);
    std::filesystem::remove(dir.file("ksweep.jnl"));
    EXPECT_TRUE(dir.contents() == before);
}

// A journal the night will not act on stops every night with status 1 until
// the sysop sets it aside; the night after that runs as on any door.
TEST(KillSweep, AJournalSetAsideLetsTheNextNightGoOn)
{
    e2e::TempDir dir;
    e2e::writeSampleNightDoor(dir);
    {
        std::ofstream(dir.file("ksweep.jnl"), std::ios::binary) << "not a journal";
    }
    e2e::RunOptions night;
    night.fakeTime = nightTime;
    EXPECT_EQ(e2e::runIn(dir.path(), e2e::ksweepPath(), night).status, 1);
    EXPECT_EQ(e2e::runIn(dir.path(), e2e::ksweepPath(), night).status, 1);

    e2e::RunOptions aside = night;
    aside.arguments = {"--set-journal-aside"};
    const auto setAside = e2e::runIn(dir.path(), e2e::ksweepPath(), aside);
    EXPECT_EQ(setAside.status, 0) << setAside.err;
    EXPECT_NE(setAside.out.find("KSWEEP20: ksweep.jnl set aside as ks030596.jnl"), std::string::npos) << setAside.out;
    EXPECT_EQ(dir.get("ks030596.jnl"), "not a journal");
    EXPECT_FALSE(std::filesystem::exists(dir.file("ksweep.jnl")));

    e2e::TempDir plain;
    e2e::writeSampleNightDoor(plain);
    ASSERT_EQ(e2e::runIn(plain.path(), e2e::ksweepPath(), night).status, 0);
    Files expected = plain.contents();
    expected["ks030596.jnl"] = "not a journal";
    EXPECT_EQ(e2e::runIn(dir.path(), e2e::ksweepPath(), night).status, 0);
    EXPECT_EQ(dir.contents(), expected);
}
