// What the runs that only look (/S), the dry run and the report say of a
// ksweep.jnl: a removal pending for its area, or a journal no night will
// take, which is never called pending and whose way on is
// --set-journal-aside.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ksweep/ksweep_program.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;

// Each row puts the door into one journal state, runs the program once and expects one exact line,
// with every file, the journal included, left as it was. Just the first row's journal is called
// pending; the others are pointed to the way on.
TEST(JournalState, EachRunThatLooksTellsAJournalAsItIs)
{
    const std::string wayOn = "; see --set-journal-aside (KSWEEP20(1), FILES)";
    const std::string kept = "; nothing done, and it is kept" + wayOn;
    const std::string notWhole = "KSWEEP20: ksweep.jnl is not a journal this program wrote whole (it does not begin "
                                 "as one)";
    const std::string mismatch = "KSWEEP20: ksweep.jnl, left by a run stopped while freeing Chat Corner (area a), "
                                 "does not match the door (log.txt has changed since: its byte 17 is not the "
                                 "removal's)";
    const auto garbage = [](MemoryDirectory &files) { files.put("ksweep.jnl", "not a journal at all"); };
    // Stopping before the write to msga.dat leaves the removal of area a begun, with its journal
    // still in the directory.
    const auto stoppedNight = [](TestHost &t) { stopNightBefore(t, Op::write, "msga.dat"); };
    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        bool stopped; // a night stopped with its journal written
        std::function<void(MemoryDirectory &)> change;
        int status;
        std::string error;
    };
    // The same foreign journal gives status 0 with /S, which only tells of it, and 1 with the dry
    // run and the report, whose line adds that nothing was done.
    const Case cases[] = {
        {"a pending removal, /S",
         {"/S"},
         true,
         [](MemoryDirectory &) {},
         0,
         "KSWEEP20: ksweep.jnl: the removal of Chat Corner (area a) that a stopped run left unfinished is pending; "
         "the next night (or /C) finishes or undoes it"},
        {"no journal of this program's, /S", {"/S"}, false, garbage, 0, notWhole + wayOn},
        {"no journal of this program's, the dry run", {"--dry-run"}, false, garbage, 1, notWhole + kept},
        {"no journal of this program's, the report", {"--report"}, false, garbage, 1, notWhole + kept},
        {"a journal the door no longer matches, /S",
         {"/S"},
         true,
         [](MemoryDirectory &files) { files.put("log.txt", "a line the board wrote\r\n"); },
         0,
         mismatch + wayOn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestHost t;
        putChatCornerDoor(t.files);
        if (c.stopped)
            stoppedNight(t);
        // The change comes after the stopped night because it may overwrite what that night left,
        // as the new log.txt does.
        c.change(t.files);
        // Taken after the stop and the change, so that the comparison below covers the looking run
        // alone.
        const auto before = t.files.contents();
        EXPECT_EQ(ksweep::runKsweepProgram(t.host, c.arguments, "1"), c.status);
        EXPECT_EQ(t.console.errors, std::vector<std::string>{c.error});
        EXPECT_EQ(t.files.contents(), before);
    }
}
