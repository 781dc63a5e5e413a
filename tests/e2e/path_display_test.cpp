// A door directory's path as the three programs show it: UTF-8 as it is
// ("késtle", not its bytes read as code page 437), and a control character
// in it (an escape sequence a board's account could plant in a directory
// name) as \xNN, on standard output and standard error alike; as JSON,
// valid UTF-8 whatever bytes the path holds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

struct Named {
    const char *what;
    std::string name;  // the directory's own
    std::string shown; // how the programs show it
};

const std::vector<Named> names = {
    {"UTF-8", "k\xc3\xa9stle", "k\xc3\xa9stle"},
    {"escape sequence", "door\x1b]0;owned\x07\x1b[2J", "door\\x1b]0;owned\\x07\\x1b[2J"},
    {"C1 and an invalid byte",
     "a\xc2\x9b"
     "31m\xff",
     "a\\xc2\\x9b31m\\xff"},
};

// A folder named `name` inside a fresh temporary one, with the sample door.
struct NamedDoor {
    e2e::TempDir parent;
    std::string path;
    explicit NamedDoor(const std::string &name, bool withDoor = true)
        : path(std::filesystem::canonical(parent.path()).string() + "/" + name)
    {
        std::filesystem::create_directory(path);
        if (withDoor)
            door_layout::writeSampleDoor(path);
    }
};

// No byte of the path's own control characters reaches the output.
void expectNoControlBytes(const std::string &text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        ASSERT_TRUE(byte >= 0x20 || c == '\n') << "control byte " << int(byte) << " in:\n" << text;
        ASSERT_NE(byte, 0x7f) << text;
    }
    ASSERT_EQ(text.find("\xc2\x9b"), std::string::npos) << text;
}

e2e::RunResult ksdump(const std::string &directory, std::vector<std::string> arguments)
{
    e2e::RunOptions options;
    options.fakeTime.clear();
    options.arguments = std::move(arguments);
    return e2e::runIn(directory, KSDUMP_PATH, options);
}

} // namespace

TEST(PathDisplay, Ksweep20ShowsTheDirectoryAsUtf8WithControlsEscaped)
{
    for (const Named &named : names) {
        SCOPED_TRACE(named.what);
        const NamedDoor door(named.name);
        const std::string shown = door.path.substr(0, door.path.size() - named.name.size()) + named.shown;
        e2e::RunOptions options;
        options.arguments = {"--dry-run"};
        const auto dry = e2e::runIn(door.path, e2e::ksweepPath(), options);
        EXPECT_EQ(dry.status, 0) << dry.err;
        EXPECT_NE(dry.out.find("Dry run in " + shown + ": no file was created"), std::string::npos) << dry.out;
        expectNoControlBytes(dry.out);

        const NamedDoor empty(named.name, false);
        const auto night = e2e::runIn(empty.path, e2e::ksweepPath());
        const std::string emptyShown = empty.path.substr(0, empty.path.size() - named.name.size()) + named.shown;
        EXPECT_NE(night.err.find("KSWEEP20: no main.dat in " + emptyShown + ": "), std::string::npos) << night.err;
        expectNoControlBytes(night.err);
    }
}

// Root keeps root only where no other account can write: the refusal of
// a root-owned directory that everyone may write names it.
TEST(PathDisplay, BothProgramsNameARefusedDirectorySafely)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the refusal is root's";
    for (const Named &named : names) {
        SCOPED_TRACE(named.what);
        const NamedDoor door(named.name);
        ASSERT_EQ(::chmod(door.path.c_str(), 0777), 0);
        const std::string shown = door.path.substr(0, door.path.size() - named.name.size()) + named.shown;
        for (const std::string &program : {e2e::ksweepPath(), e2e::ksliftPath()}) {
            const auto result = e2e::runIn(door.path, program);
            EXPECT_EQ(result.status, 1) << program;
            EXPECT_NE(result.err.find(shown), std::string::npos) << program << ":\n" << result.err;
            expectNoControlBytes(result.err);
        }
    }
}

TEST(PathDisplay, KsdumpShowsPathsAsUtf8WithControlsEscaped)
{
    for (const Named &named : names) {
        SCOPED_TRACE(named.what);
        const NamedDoor door(named.name);
        const std::string folder = std::filesystem::path(door.path).parent_path().string();
        const std::string shown = folder + "/" + named.shown;

        const auto glance = ksdump(folder, {named.name});
        EXPECT_EQ(glance.status, 0) << glance.err;
        EXPECT_EQ(glance.out.substr(0, glance.out.find('\n')), "Door in " + shown + ", 2.0 layout, 16 areas");
        expectNoControlBytes(glance.out);

        const auto files = ksdump(folder, {named.name + "/main.dat", named.name + "/notes.txt"});
        EXPECT_EQ(files.status, 1);
        EXPECT_EQ(files.out.substr(0, files.out.find('\n')),
                  named.shown + "/main.dat: area directory, 2.0 layout, 1056 bytes, 16 records");
        EXPECT_EQ(files.err.substr(0, files.err.find(':', 8)), "ksdump: " + named.shown + "/notes.txt");
        expectNoControlBytes(files.out);
        expectNoControlBytes(files.err);

        // JSON escapes by its own rules; a byte that is no UTF-8 becomes
        // U+FFFD, so the document always parses.
        for (const std::vector<std::string> &arguments :
             {std::vector<std::string>{"--json", named.name},
              std::vector<std::string>{"--json", named.name + "/main.dat"}}) {
            const auto json = ksdump(folder, arguments);
            EXPECT_EQ(json.status, 0) << json.err;
            const auto document = nlohmann::json::parse(json.out, nullptr, false);
            ASSERT_FALSE(document.is_discarded()) << json.out.substr(0, 200);
            const std::string path = document.contains("door") ? document["door"]["directory"].get<std::string>()
                                                               : document["files"][0]["file"].get<std::string>();
            if (named.name == named.shown) {
                EXPECT_NE(path.find(named.name), std::string::npos) << path;
            }
        }
    }
}
