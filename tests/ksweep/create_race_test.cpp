// Two nights started together on a door where a file is missing: both find
// it missing, one creates it, and the other's create finds it made. That
// one must take the file the first made, not end the night.
#include <gtest/gtest.h>

#include <string>

#include "tests/ksweep/night_door.h"

using namespace night_door;

TEST(CreateRace, ALostCreateTakesTheFileTheOtherRunMade)
{
    Door door;
    door.area(3, "Night Owl", "Chat Corner", 41, "010196"); // no base: idle since it was made
    door.user("Night Owl", "030496");
    const std::string logLine = "Chat Corner  removed on 03/05/96 due to inactivity.\r\n";
    const std::string notice = goldenNotice("Night Owl", false, 42);
    common::MaintSettings protectedThree = door.settings;
    protectedThree.exempt[2] = 1;

    const struct {
        const char *file;
        std::string theirs; // what the other run made in between
        bool freed;
        std::string after;
    } cases[] = {
        {"log.txt", "their line\r\n", true, "their line\r\n" + logLine},
        {"msgc.dat", message(7, "03/05/96  14:06"), true, message(7, "03/05/96  14:06") + notice},
        // Their settings and dates are read, not ours written: their
        // protection keeps the area, their creation date frees it.
        {"maint.dat", protectedThree.encode(), false, protectedThree.encode()},
        {"main2.dat", door.datesDat(), true, door.datesDat()},
    };
    for (const auto &c : cases) {
        TestHost t;
        door.writeTo(t.files);
        t.files.erase(c.file);
        t.files.beforeOperation = [&](Op op, const std::string &name) {
            if (op == Op::create && name == c.file && !t.files.has(c.file))
                t.files.put(c.file, c.theirs);
        };
        EXPECT_EQ(runKsweep(t), 0) << c.file;
        EXPECT_NE(t.console.transcript.find("Done..."), std::string::npos) << c.file;
        EXPECT_EQ(t.console.transcript.find("Removing Chat Corner") != std::string::npos, c.freed) << c.file;
        EXPECT_EQ(t.files.get(c.file), c.after) << c.file;
    }
}
