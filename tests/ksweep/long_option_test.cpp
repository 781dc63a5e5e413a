#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ksweep/ksweep_program.h"
#include "tests/ksweep/night_door.h"

using testing_doubles::TestHost;

TEST(LongOptions, HelpAndVersionReadAndCreateNothing)
{
    TestHost help;
    EXPECT_EQ(ksweep::runKsweepProgram(help.host, "--help", "9.8.7"), 0);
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
    // "--" alone ends no option list here: it is refused like the rest, so
    // that nothing that looks like an option ever starts a night.
    for (const char *argument : {"--bogus", "--", "--HELP", "--dry-run=yes", "--help=1", "--version2"}) {
        TestHost t;
        night_door::Door().writeTo(t.files);
        const long before = t.files.operationCount();
        EXPECT_EQ(ksweep::runKsweepProgram(t.host, argument, "1"), 2) << argument;
        EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSWEEP20: unknown option '" + std::string(argument) +
                                                             "'; try 'KSWEEP20 --help'"})
            << argument;
        EXPECT_EQ(t.console.transcript, "") << argument;
        EXPECT_EQ(t.files.operationCount(), before) << argument;
    }
}
