// Every program, in each of its ways of running, stays small whatever the
// size of a file it reads: a sparse file of 1 GiB (it takes no room in
// /tmp) under each name, one at a time, and the run's peak resident memory
// held to a ceiling.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

// A table of ways to run the programs is multiplied by the file names that matter to each, and
// every pair becomes one parameterized test. The test writes a fresh door, stretches the one named
// file to 1 GiB, runs the program and compares its peak resident memory with the ceiling. At 16
// MiB the ceiling is a sixty-fourth of the file, so a program that loads the file whole cannot
// pass. What the program says about the file is not judged here, only that it was not ended by a
// signal.
constexpr long ceilingKilobytes = 16 * 1024;
constexpr std::uintmax_t gibibyte = std::uintmax_t{1} << 30;

enum class Program { ksweep, kslift, ksdump };

struct Run {
    // It begins the test's name, so it may hold only letters, digits and underscores, and with the
    // file name it must be unique.
    const char *what;
    Program program;
    bool previousDoor;
    std::vector<std::string> arguments; // "FILE" stands for the large file's name
};

struct Case {
    Run run;
    std::string name;
};

// googletest finds this function through the type of its argument and prints failures with it;
// otherwise a Case would appear as raw bytes.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.run.what << " with a 1 GiB " << c.name;
}

std::vector<std::string> withBases(std::vector<std::string> names, char lastArea)
{
    for (char area = 'a'; area <= lastArea; ++area)
        names.push_back(std::string("msg") + area + ".dat");
    return names;
}

std::vector<Case> cases()
{
    const std::vector<std::string> night =
        withBases({"main.dat", "main2.dat", "maint.dat", "user.dat", "log.txt", "ksweep.jnl"}, 'p');
    const std::vector<std::string> upgrade = [] {
        std::vector<std::string> names =
            withBases({"main.dat", "user.dat", "maint.dat", "main2.dat", "log.txt", "user.cpy", "main.cpy"}, 'h');
        for (char area = 'a'; area <= 'h'; ++area)
            names.push_back(std::string("msg") + area + ".tmp");
        return names;
    }();
    const std::vector<std::string> glance = withBases({"main.dat", "main2.dat", "maint.dat", "user.dat"}, 'p');
    const std::vector<std::string> shown = {"main.dat", "main2.dat", "maint.dat", "user.dat", "msga.dat"};

    // Each KSWEEP20 row takes 22 names and the upgrade 23, its .tmp files included; all rows
    // together make 151 cases.
    const std::vector<std::pair<Run, std::vector<std::string>>> runs = {
        {{"night", Program::ksweep, false, {}}, night},
        {{"dryRun", Program::ksweep, false, {"--dry-run"}}, night},
        {{"report", Program::ksweep, false, {"--report"}}, night},
        {{"settingsScreen", Program::ksweep, false, {"/S"}}, night},
        {{"upgrade", Program::kslift, true, {}}, upgrade},
        {{"glance", Program::ksdump, false, {}}, glance},
        {{"glancePrevious", Program::ksdump, true, {}}, withBases({"main.dat", "user.dat"}, 'h')},
        {{"file", Program::ksdump, false, {"FILE"}}, shown},
        {{"fileJson", Program::ksdump, false, {"--json", "FILE"}}, {"main.dat", "user.dat"}},
        {{"filePrevious", Program::ksdump, true, {"FILE"}}, {"main.dat", "user.dat", "msga.dat"}},
    };
    std::vector<Case> all;
    for (const auto &[run, names] : runs)
        for (const std::string &name : names)
            all.push_back({run, name});
    return all;
}

std::string caseName(const testing::TestParamInfo<Case> &info)
{
    std::string name = std::string(info.param.run.what) + "_";
    // googletest refuses a dot in a test name, so main2.dat under night becomes night_main2_dat.
    for (const char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class HostileSizes : public testing::TestWithParam<Case> {};

TEST_P(HostileSizes, PeakMemoryStaysUnderTheCeiling)
{
    if (e2e::addressSanitized)
        GTEST_SKIP() << "AddressSanitizer's shadow memory is far above the ceiling";
    const Case &c = GetParam();

    const e2e::TempDir dir;
    if (c.run.previousDoor)
        door_layout::writePreviousDoor(dir.path());
    else
        door_layout::writeSampleDoor(dir.path());
    // The door's own bytes first, where there are any, then zeros.
    if (!dir.has(c.name))
        std::ofstream(dir.file(c.name), std::ios::binary).flush();
    // resize_file needs an existing file, hence the empty one made above for names the door lacks,
    // such as a journal.
    std::filesystem::resize_file(dir.file(c.name), gibibyte);

    e2e::RunOptions options;
    for (const std::string &argument : c.run.arguments)
        options.arguments.push_back(argument == "FILE" ? c.name : argument);
    std::string program;
    switch (c.run.program) {
    case Program::ksweep:
        program = e2e::ksweepPath();
        break;
    case Program::kslift:
        program = e2e::ksliftPath();
        break;
    case Program::ksdump:
        program = KSDUMP_PATH;
        options.fakeTime.clear();
        break;
    }
    // The file view of 1 GiB is gigabytes of text: thrown away as it comes.
    if (c.run.arguments != std::vector<std::string>{}) {
        // The shell takes the program as $0 and the remaining arguments as "$@", so names need no
        // quoting. Because of exec the program replaces the shell, and the status and peak memory
        // measured are its own. The new words must go in front of the arguments already gathered.
        options.arguments.insert(options.arguments.begin(), {"-c", "exec \"$0\" \"$@\" >/dev/null", program});
        program = "/bin/sh";
    }
    const auto result = e2e::runIn(dir.path(), program, options);
    // A plain nonzero status is accepted, since a program may refuse such a file; 128 and above is
    // how a death by signal is reported.
    EXPECT_LT(result.status, 128) << "ended by a signal; standard error:\n" << result.err;
    EXPECT_LE(result.peakKilobytes, ceilingKilobytes) << result.err;
    RecordProperty("peakKilobytes", std::to_string(result.peakKilobytes));
}

INSTANTIATE_TEST_SUITE_P(EachNameAtOneGibibyte, HostileSizes, testing::ValuesIn(cases()), caseName);

} // namespace
