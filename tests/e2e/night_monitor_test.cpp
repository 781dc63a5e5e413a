// A monitor that reads nothing but the document of KSWEEP20 --report --json
// on standard output (tests/e2e/night_monitor.cpp) tells a good night from
// every end a night can come to, by "ok" alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

namespace {

const std::string nightTime = "@1996-03-05 14:07:00 x100";
constexpr uid_t boardAccount = 65534;

// Another run's hold on the directory: flock, as the programs take it.
class HeldDirectory {
public:
    explicit HeldDirectory(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldDirectory() { ::close(fd_); }
    HeldDirectory(const HeldDirectory &) = delete;
    HeldDirectory &operator=(const HeldDirectory &) = delete;

private:
    int fd_;
};

struct Watched {
    int status = -1;     // the monitor's
    std::string verdict; // its line
};

// KSWEEP20 --report --json piped into the monitor, its standard error
// thrown away. Root runs both as the board's account, which owns the door
// (root itself would read a file of mode 000), unless `asRoot`.
Watched watch(const e2e::TempDir &door, const std::string &fakeTime, const std::map<std::string, std::string> &env,
              bool asRoot)
{
    const std::string pipeline = "\"$0\" --report --json 2>/dev/null | \"$1\"";
    e2e::RunOptions options;
    options.environment = env;
    e2e::RunResult result;
    if (::geteuid() == 0 && !asRoot) {
        e2e::TempDir programs;
        const std::string ksweep = e2e::copyRunnableByEveryone(programs, e2e::ksweepPath());
        const std::string monitor = e2e::copyRunnableByEveryone(programs, NIGHT_MONITOR_PATH);
        std::filesystem::path top(door.path());
        EXPECT_EQ(::chown(top.c_str(), boardAccount, boardAccount), 0);
        for (const auto &entry : std::filesystem::recursive_directory_iterator(top))
            EXPECT_EQ(::lchown(entry.path().c_str(), boardAccount, boardAccount), 0);
        options.fakeTime = "";
        options.arguments = {"--reuid=65534",
                             "--regid=65534",
                             "--clear-groups",
                             "env",
                             "FAKETIME=" + fakeTime,
                             "LD_PRELOAD=" + e2e::faketimeLibrary(),
                             "/bin/sh",
                             "-c",
                             pipeline,
                             ksweep,
                             monitor};
        result = e2e::runIn(door.path(), "/usr/bin/setpriv", options);
    } else {
        options.fakeTime = fakeTime;
        options.arguments = {"-c", pipeline, e2e::ksweepPath(), NIGHT_MONITOR_PATH};
        result = e2e::runIn(door.path(), "/bin/sh", options);
    }
    EXPECT_EQ(result.err, "");
    return {result.status, result.out.substr(0, result.out.find('\n'))};
}

} // namespace

TEST(NightMonitor, TellsAGoodNightFromEveryEndByOkAlone)
{
    struct Case {
        std::string name;
        std::function<std::shared_ptr<void>(const e2e::TempDir &)> setUp; // what it holds during the run
        std::string fakeTime = nightTime;
        std::map<std::string, std::string> env = {};
        bool asRoot = false;
        std::string verdict = ""; // how the monitor's line begins
    };
    const auto nothing = [](const e2e::TempDir &) { return std::shared_ptr<void>(); };
    const std::vector<Case> cases = {
        {"a good night", nothing, nightTime, {}, false, "good night"},
        // A clock outside 1994 to 1999: nothing can be counted, and the
        // night says so.
        {"a night with a warning", nothing, "@2026-03-05 14:07:00 x100", {}, false, "failed (status 0)"},
        {"the previous layout",
         [](const e2e::TempDir &door) {
             door.put("main.dat", std::string(8 * 70, 'x'));
             return std::shared_ptr<void>();
         },
         nightTime,
         {},
         false,
         "failed (status 1): KSWEEP20: main.dat is in the previous version's layout"},
        {"main.dat unreadable",
         [](const e2e::TempDir &door) {
             EXPECT_EQ(::chmod(door.file("main.dat").c_str(), 0), 0);
             return std::shared_ptr<void>();
         }},
        {"another run holds the directory",
         [](const e2e::TempDir &door) { return std::shared_ptr<void>(std::make_shared<HeldDirectory>(door.path())); },
         nightTime,
         {},
         false,
         "failed (status 1): KSWEEP20: another run still holds "},
        {"log.txt read-only",
         [](const e2e::TempDir &door) {
             door.put("log.txt", "Earlier line\r\n");
             EXPECT_EQ(::chmod(door.file("log.txt").c_str(), 0444), 0);
             return std::shared_ptr<void>();
         },
         nightTime,
         {},
         false,
         "failed (status 1): KSWEEP20: cannot write log.txt: Permission denied"},
        {"a bad board's clock", nothing, nightTime, {{"KESTLE_CLOCK", "not a clock"}}, false, "failed (status 2)"},
        {"root in a directory others may write",
         [](const e2e::TempDir &door) {
             EXPECT_EQ(::chmod(door.path().c_str(), 01777), 0);
             return std::shared_ptr<void>();
         },
         nightTime,
         {},
         true,
         "failed (status 1): KSWEEP20: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir door;
        e2e::writeSampleNightDoor(door);
        if (c.asRoot && ::geteuid() != 0)
            continue; // only root is refused
        const std::shared_ptr<void> held = c.setUp(door);
        const Watched watched = watch(door, c.fakeTime, c.env, c.asRoot);
        EXPECT_EQ(watched.status, c.name == "a good night" ? 0 : 1) << watched.verdict;
        EXPECT_EQ(watched.verdict.rfind(c.verdict.empty() ? "failed (status " : c.verdict, 0), 0u) << watched.verdict;
    }
}
