// The path that leads root to a door: a board that owns a directory on it,
// or a link on it, decides where a run as root works. Root keeps root only
// where no other account could have chosen the directory; --directory
// names the door without relying on the directory a run starts in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

namespace {

constexpr uid_t board = 65534;

// A root-only directory, and a board's home that leads to it: `kestle`, a
// link of the board's, and `own/kestle`, root's directory in a directory
// of the board's.
struct PlantedPaths {
    PlantedPaths()
    {
        secret = top.path() + "/secret";
        home = top.path() + "/home";
        EXPECT_EQ(::mkdir(secret.c_str(), 0700), 0);
        EXPECT_EQ(::mkdir(home.c_str(), 0755), 0);
        EXPECT_EQ(::chown(home.c_str(), board, board), 0);
        EXPECT_EQ(::symlink(secret.c_str(), (home + "/kestle").c_str()), 0);
        EXPECT_EQ(::lchown((home + "/kestle").c_str(), board, board), 0);
        EXPECT_EQ(::mkdir((home + "/own").c_str(), 0755), 0);
        EXPECT_EQ(::chown((home + "/own").c_str(), board, board), 0);
        EXPECT_EQ(::mkdir((home + "/own/kestle").c_str(), 0755), 0);
        for (const std::string &dir : {secret, home + "/own/kestle"})
            for (const char *flag : {"node.1", "a.bsy", "user.bsy"})
                std::ofstream(dir + "/" + flag).put('\0');
    }
    e2e::TempDir top;
    std::string secret;
    std::string home;
};

std::vector<std::string> namesIn(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string> flags = {"a.bsy", "node.1", "user.bsy"};

} // namespace

// Root, sent by a board's link or below a board's directory, neither
// creates nor deletes anything there, whichever way it was sent: by
// --directory, or by a shell whose $PWD went through the link.
TEST(DoorPath, RootSentThroughAPathTheBoardControlsChangesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root keeps or gives up root";
    PlantedPaths paths;
    struct Case {
        const char *what;
        std::string directory; // where the run starts
        std::vector<std::string> arguments;
        std::string pwd;         // the shell's $PWD, if any
        std::string shown;       // in the reason on standard error
        std::string changedOnly; // the directory it must leave as it was
    };
    const std::string link = paths.home + "/kestle";
    const std::string below = paths.home + "/own/kestle";
    const std::vector<Case> cases = {
        {"the board's link, named", "/", {"--directory", link}, "", "is a symbolic link of", paths.secret},
        {"the board's link, named as --directory=",
         "/",
         {"--directory=" + link},
         "",
         "is a symbolic link of",
         paths.secret},
        {"the board's link, in $PWD", paths.secret, {}, link, "is a symbolic link of", paths.secret},
        {"below the board's directory, named", "/", {"--directory", below}, "", paths.home + " belongs to", below},
        {"below the board's directory, cd'd into", below, {}, below, paths.home + " belongs to", below},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string &program : {e2e::ksweepPath(), e2e::ksliftPath()}) {
            e2e::RunOptions options;
            options.arguments = c.arguments;
            if (!c.pwd.empty())
                options.environment["PWD"] = c.pwd;
            const e2e::RunResult result = e2e::runIn(c.directory, program, options);
            EXPECT_EQ(result.status, 1) << program << result.out;
            EXPECT_NE(result.err.find(c.shown), std::string::npos) << program << result.err;
            EXPECT_EQ(namesIn(c.changedOnly), flags) << program;
        }
    }
}

// --directory names the door wherever the run starts; the shell's $PWD
// through root's own directories changes nothing of root keeping root.
TEST(DoorPath, TheNamedDirectoryIsTheDoor)
{
    e2e::TempDir door;
    e2e::writeSampleNightDoor(door);
    e2e::TempDir elsewhere;
    e2e::RunOptions options;
    options.arguments = {"/S", "--directory", door.path()};
    const e2e::RunResult shown = e2e::runIn(elsewhere.path(), e2e::ksweepPath(), options);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("Chat Corner"), std::string::npos) << shown.out;
    EXPECT_TRUE(elsewhere.names().empty());

    options.arguments = {"--directory", door.path(), "--dry-run"};
    options.environment["PWD"] = door.path();
    const e2e::RunResult dry = e2e::runIn(door.path(), e2e::ksweepPath(), options);
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.err, "");

    for (const auto &arguments : std::vector<std::vector<std::string>>{
             {"--directory"}, {"--directory="}, {"--directory", door.path(), "--directory", door.path()}}) {
        options.arguments = arguments;
        const e2e::RunResult wrong = e2e::runIn(elsewhere.path(), e2e::ksweepPath(), options);
        EXPECT_EQ(wrong.status, 2) << arguments.size();
        EXPECT_NE(wrong.err.find("--directory"), std::string::npos) << wrong.err;
    }
}

// ksdump judges and reads one directory, opened once: a board's link to a
// root-only door is not followed, whether it names the door or one of its
// files, so nothing of root's is shown.
TEST(DoorPath, KsdumpShowsNothingThroughABoardsLink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root keeps or gives up root";
    PlantedPaths paths;
    e2e::TempDir door;
    e2e::writeSampleNightDoor(door);
    for (const char *name : {"main.dat", "maint.dat", "main2.dat", "user.dat"})
        std::filesystem::copy_file(door.file(name), paths.secret + "/" + name);
    const std::string link = paths.home + "/kestle";
    for (const std::vector<std::string> &arguments : std::vector<std::vector<std::string>>{
             {link}, {link + "/main.dat"}, {"--json", link}, {"--directory", link, "main.dat"}}) {
        e2e::RunOptions options;
        options.arguments = arguments;
        const e2e::RunResult result = e2e::runIn(paths.top.path(), KSDUMP_PATH, options);
        EXPECT_EQ(result.status, 1) << arguments.back();
        EXPECT_EQ(result.out.find("Chat Corner"), std::string::npos) << result.out;
        EXPECT_NE(result.err.find("is a symbolic link of"), std::string::npos) << result.err;
    }
}

// Root in a directory with no main.dat (a wrong cd) deletes nothing under
// the busy flags' names and creates no settings file.
TEST(DoorPath, RootChangesNothingWhereThereIsNoMainDat)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root keeps root";
    e2e::TempDir notADoor;
    for (const char *flag : {"node.1", "a.bsy", "user.bsy"})
        notADoor.put(flag, "");
    const e2e::RunResult night = e2e::runIn(notADoor.path(), e2e::ksweepPath());
    EXPECT_EQ(night.status, 0) << night.err;
    EXPECT_NE(night.err.find("KSWEEP20: no main.dat in "), std::string::npos) << night.err;
    EXPECT_NE(night.err.find("(nothing was created or deleted here)"), std::string::npos) << night.err;
    for (const char *flag : {"node.1", "a.bsy", "user.bsy"})
        EXPECT_TRUE(notADoor.has(flag)) << flag;
    EXPECT_EQ(notADoor.names().size(), 3u);
}
