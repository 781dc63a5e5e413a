/*
 * Checks how KSWEEP20's command line is read, on two levels: the whole program run in-process on
 * an in-memory host, judged by exit status, console text and file operation count, and the option
 * reader called directly on lists of words. Help and version must end with 0 and a refused
 * argument with 2, in both cases without a file operation. Each program run gets its own TestHost,
 * so transcripts and counts do not carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/long_option.h"
#include "ksweep/ksweep_program.h"
#include "tests/ksweep/night_door.h"

using testing_doubles::TestHost;

TEST(LongOptions, HelpAndVersionReadAndCreateNothing)
{
    TestHost help;
    EXPECT_EQ(ksweep::runKsweepProgram(help.host, "--help", "9.8.7"), 0);
    // With a start position of 0, rfind can match only at the very beginning, so anything printed
    // before the usage line gives npos and fails.
    EXPECT_EQ(help.console.transcript.rfind("Usage: KSWEEP20 [/S | /C | /H | /?]\n", 0), 0u);
    EXPECT_NE(help.console.transcript.find("--dry-run"), std::string::npos);
    EXPECT_NE(help.console.transcript.find("KSWEEP20(1)"), std::string::npos);
    EXPECT_TRUE(help.console.errors.empty());
    EXPECT_EQ(help.files.operationCount(), 0);

    TestHost version;
    EXPECT_EQ(ksweep::runKsweepProgram(version.host, "--version", "9.8.7"), 0);
    EXPECT_EQ(version.console.transcript, "KSWEEP20 9.8.7\n");
    EXPECT_EQ(version.files.operationCount(), 0);
    EXPECT_TRUE(version.files.names().empty());
}

TEST(LongOptions, AnyOtherDoubleDashIsRefusedWithStatusTwoAndTouchesNothing)
{
    // "--" alone ends no option list here, and "-h" is no short option: both
    // are refused like the rest, so that nothing that looks like an option
    // ever starts a night.
    for (const char *argument :
         {"--bogus", "--", "--HELP", "--dry-run=yes", "--help=1", "--version2", "-h", "-S", "-x", "-"}) {
        TestHost t;
        // This door has sixteen vacant areas and no users, so user.dat is left out; main.dat is
        // still there for a night started by mistake.
        night_door::Door().writeTo(t.files);
        // Taken after the door is laid out, so that only what the run itself adds is compared.
        const long before = t.files.operationCount();
        EXPECT_EQ(ksweep::runKsweepProgram(t.host, argument, "1"), 2) << argument;
        // The argument is quoted whole as typed: "--help=1" is not cut at the equals sign.
        EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSWEEP20: unknown option '" + std::string(argument) +
                                                             "'; try 'KSWEEP20 --help'"})
            << argument;
        EXPECT_EQ(t.console.transcript, "") << argument;
        EXPECT_EQ(t.files.operationCount(), before) << argument;
    }
}

// After a long option the further long options are read; a DOS-era first
// argument keeps its meaning whatever follows, and further words are
// ignored as they always were.
TEST(LongOptions, JsonGoesWithTheDryRunOrTheReportInEitherOrder)
{
    using common::LongOption;
    // A refusal text goes with LongOption::unknown alone. In the rows giving none, the first word
    // decides and later ones change nothing: "/S", "--json" leaves json false, whereas "--report",
    // "/S", "--json" passes over the /S and sets it.
    struct Case {
        std::vector<std::string> arguments;
        LongOption option;
        bool json;
        std::string refusal;
    };
    const std::string help = "; try 'KSWEEP20 --help'";
    const Case cases[] = {
        {{"--dry-run", "--json"}, LongOption::dryRun, true, ""},
        {{"--json", "--report"}, LongOption::report, true, ""},
        {{"--report"}, LongOption::report, false, ""},
        {{"--report", "/S", "--json"}, LongOption::report, true, ""},
        {{"--dry-run", "--dry-run"}, LongOption::dryRun, false, ""},
        {{"/S", "--json"}, LongOption::none, false, ""},
        {{"-S", "--report"}, LongOption::unknown, false, "KSWEEP20: unknown option '-S'" + help},
        {{"-h"}, LongOption::unknown, false, "KSWEEP20: unknown option '-h'" + help},
        {{"-"}, LongOption::unknown, false, "KSWEEP20: unknown option '-'" + help},
        {{"S", "-h"}, LongOption::none, false, ""},
        {{"/S", "--report"}, LongOption::none, false, ""},
        {{"", "--dry-run"}, LongOption::none, false, ""},
        {{"--dry-run", "--help"}, LongOption::help, false, ""},
        {{"--help", "--bogus"}, LongOption::help, false, ""},
        {{"--json", "--version"}, LongOption::version, false, ""},
        {{"--json"}, LongOption::unknown, false, "KSWEEP20: --json goes with --dry-run or --report" + help},
        {{"--dry-run", "--report"},
         LongOption::unknown,
         false,
         "KSWEEP20: --dry-run and --report go one at a time" + help},
        {{"--dry-run", "--jsn"}, LongOption::unknown, false, "KSWEEP20: unknown option '--jsn'" + help},
        {{"--bogus", "--help"}, LongOption::unknown, false, "KSWEEP20: unknown option '--bogus'" + help},
    };
    for (const Case &c : cases) {
        const common::LongOptions read = common::readLongOptions(c.arguments, "KSWEEP20");
        // The front() call needs at least one word in each row. Rows sharing a first word share
        // this label, so the compared values must tell them apart.
        const std::string shown = c.arguments.front() + " ...";
        EXPECT_EQ(read.option, c.option) << shown;
        EXPECT_EQ(read.json, c.json) << shown;
        EXPECT_EQ(read.refusal, c.refusal) << shown;
    }

    TestHost t;
    night_door::Door().writeTo(t.files);
    const long before = t.files.operationCount();
    // The refusal the reader gives for a lone --json must come out as the program's single error
    // line.
    EXPECT_EQ(ksweep::runKsweepProgram(t.host, std::vector<std::string>{"--json"}, "1"), 2);
    EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSWEEP20: --json goes with --dry-run or --report" + help});
    EXPECT_EQ(t.files.operationCount(), before);
}
