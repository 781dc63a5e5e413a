// make_door's own command line.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/program_runner.h"

// Help goes to standard output with status 0; an unknown kind goes to standard error with status 2
// and leaves standard output empty.
TEST(MakeDoorCommandLine, HelpIsAnAnswerAndAMistakeIsNot)
{
    e2e::TempDir dir;
    e2e::RunOptions options;
    options.fakeTime = "";
    options.arguments = {"--help"};
    const auto help = e2e::runIn(dir.path(), e2e::makeDoorPath(), options);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: make_door sample|previous DIRECTORY\n")) << help.out;
    EXPECT_NE(help.out.find("5 March 1996"), std::string::npos);
    EXPECT_EQ(help.err, "");

    options.arguments = {"bogus", dir.path()};
    const auto wrong = e2e::runIn(dir.path(), e2e::makeDoorPath(), options);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    // The complaint is followed by the same usage text that --help printed.
    EXPECT_EQ(wrong.err, "make_door: unknown kind bogus\n" + help.out);
    // Both runs used this directory, so neither may have written to it.
    EXPECT_TRUE(dir.names().empty());
}
