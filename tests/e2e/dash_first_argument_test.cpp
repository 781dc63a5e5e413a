// A first argument beginning with "-" that is none of the long options is
// refused with status 2 before the programs read anything: a Unix hand's
// "-h" must not run the night (busy flags deleted, areas freed) or the
// upgrade. What does not begin with "-" keeps its DOS-era meaning.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

struct Case {
    bool ksweep;
    std::string argument;
    int status;
    bool changes; // whether the door's files change (the night, the upgrade)
    std::string err;
};

std::string refusal(const std::string &program, const std::string &argument)
{
    return program + ": unknown option '" + argument + "'; try '" + program + " --help'\n";
}

} // namespace

TEST(DashFirstArgument, IsRefusedBeforeAnythingIsReadAndOtherWordsKeepTheirMeaning)
{
    const Case cases[] = {
        {true, "-h", 2, false, refusal("KSWEEP20", "-h")},
        {true, "-S", 2, false, refusal("KSWEEP20", "-S")},
        {true, "-x", 2, false, refusal("KSWEEP20", "-x")},
        {true, "-", 2, false, refusal("KSWEEP20", "-")},
        {true, "-help", 2, false, refusal("KSWEEP20", "-help")},
        {true, "--h", 2, false, refusal("KSWEEP20", "--h")},
        {false, "-h", 2, false, refusal("KSLIFT20", "-h")},
        {false, "-x", 2, false, refusal("KSLIFT20", "-x")},
        {false, "--dry-run", 2, false, refusal("KSLIFT20", "--dry-run")},
        // Words that are no option keep their DOS-era meanings.
        {true, "S", 0, true,
         "KSWEEP20: 'S' is not a switch, so this run was the maintenance night (KSWEEP20 --help lists the "
         "switches)\n"},
        {false, "h", 0, true, ""},
    };
    for (const Case &c : cases) {
        const std::string program = c.ksweep ? "KSWEEP20" : "KSLIFT20";
        SCOPED_TRACE(program + " " + c.argument);
        e2e::TempDir dir;
        if (c.ksweep)
            door_layout::writeSampleDoor(dir.path());
        else
            door_layout::writePreviousDoor(dir.path());
        dir.put("node.1", "");
        const auto before = dir.contents();
        e2e::RunOptions options;
        options.arguments = {c.argument};
        options.fakeTime = "@1996-03-05 14:07:00 x100";
        const auto result = e2e::runIn(dir.path(), c.ksweep ? e2e::ksweepPath() : e2e::ksliftPath(), options);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(dir.contents() != before, c.changes);
        if (c.status == 2) {
            EXPECT_EQ(result.out, "");
        }
    }
}
