// The files a night makes take the letter case of the door's own: a door
// copied from a DOS machine (MAIN.DAT, MSGB.DAT) gets MSGA.DAT and LOG.TXT,
// never a lower-case name beside upper-case ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ksweep/ksweep_program.h"
#include "platform/letter_case.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;

TEST(CreatedNames, TheNightsNewFilesFollowTheDoorsLetterCase)
{
    for (const bool upper : {false, true}) {
        SCOPED_TRACE(upper ? "MAIN.DAT" : "main.dat");
        MemoryDirectory written;
        putChatCornerDoor(written);
        TestHost t;
        for (const auto &[name, bytes] : written.contents()) {
            // Chat Corner's base and the log are made anew.
            if (name == "msga.dat" || name == "log.txt")
                continue;
            t.files.put(upper ? platform::uppered(name) : name, bytes);
        }
        EXPECT_EQ(runKsweep(t), 0);
        std::vector<std::string> expected;
        for (const auto &[name, bytes] : written.contents())
            if (name != "privatea.dat") // deleted by the removal
                expected.push_back(upper ? platform::uppered(name) : name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(t.files.names(), expected);
    }
}

// A door file under two spellings: the run says which one it uses, the
// night and the screens alike, and the document is then not "ok".
TEST(CreatedNames, ADoorFileUnderTwoSpellingsIsNamedWithTheOneUsed)
{
    for (const std::vector<std::string> &arguments : std::vector<std::vector<std::string>>{{}, {"/S"}, {"--dry-run"}}) {
        SCOPED_TRACE(arguments.empty() ? "the night" : arguments.front());
        TestHost t;
        putChatCornerDoor(t.files);
        t.files.put("MAIN.DAT", *t.files.get("main.dat"));
        EXPECT_EQ(ksweep::runKsweepProgram(t.host, arguments, "1"), 0);
        EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSWEEP20: main.dat is here under 2 names, MAIN.DAT and "
                                                             "main.dat; this run uses main.dat and never reads or "
                                                             "writes the others"});
    }
}
