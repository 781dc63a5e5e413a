// ksdump's door view tells whether ksweep.jnl is there and in what state:
// a removal pending for its area, or a file no night will take.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

using Json = nlohmann::json;

// The line of the text view that begins with `start`, or nothing.
std::string lineStarting(const std::string &text, const std::string &start)
{
    const auto at = text.find("\n" + start);
    if (at == std::string::npos)
        return "";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

} // namespace

TEST(KsdumpJournal, TheDoorViewNamesTheJournalsState)
{
    struct Case {
        const char *what;
        std::string arrange; // shell commands in the door
        std::string line;
        Json journal;
    };
    const Case cases[] = {
        {"no journal", "", "", nullptr},
        // A night whose notice would pass the file size limit is killed by
        // SIGXFSZ with its journal written.
        {"a night stopped in its removal",
         "(ulimit -f 4; exec '" + e2e::ksweepPath() + "') >/dev/null 2>&1",
         "Journal: ksweep.jnl: the removal of \"Chat Corner\" (area a) that a stopped run left unfinished is pending; "
         "the next night (or KSWEEP20 /C) finishes or undoes it",
         {{"file", "ksweep.jnl"}, {"state", "pending"}, {"area", "a"}, {"name", "Chat Corner"}, {"problem", nullptr}}},
        {"another program's file",
         "printf 'not a journal' >KSWEEP.JNL",
         "Journal: KSWEEP.JNL is not a journal KSWEEP20 wrote whole (it does not begin as one); no night takes it: "
         "see KSWEEP20 --set-journal-aside",
         {{"file", "KSWEEP.JNL"},
          {"state", "unusable"},
          {"area", nullptr},
          {"name", nullptr},
          {"problem", "it does not begin as one"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        e2e::TempDir dir;
        door_layout::writeSampleDoor(dir.path());
        if (!c.arrange.empty()) {
            e2e::RunOptions shell;
            shell.arguments = {"-c", c.arrange};
            shell.fakeTime = "@1996-03-05 14:07:00 x10";
            e2e::runIn(dir.path(), "/bin/sh", shell);
        }
        const auto text = e2e::runIn(dir.path(), KSDUMP_PATH, {});
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(lineStarting(text.out, "Journal: "), c.line);
        e2e::RunOptions json;
        json.arguments = {"--json"};
        const auto document = e2e::runIn(dir.path(), KSDUMP_PATH, json);
        EXPECT_EQ(Json::parse(document.out).at("door").at("journal"), c.journal);
    }
}
