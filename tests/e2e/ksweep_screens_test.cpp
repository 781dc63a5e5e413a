/*
 * Checks the exact text of the help and settings screens as written to a captured stream, and
 * which files each one leaves behind. Every run goes through ksweep(), which adds a second switch
 * after the one under test. Help must leave an empty directory empty, while the settings screen
 * creates its two data files when they are missing and otherwise changes nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

const std::string header = [] {
    std::string text = "\nKestle Maintenance Utility v2.0\n";
    for (int i = 0; i < 32; ++i)
        text += "\u2500";
    return text + "\n";
}();

e2e::RunResult ksweep(const e2e::TempDir &dir, const std::string &argument)
{
    e2e::RunOptions options;
    // With /S behind it, a help switch that was passed over would show up as a settings screen.
    options.arguments = {argument, "/S"}; // a second argument is never read
    return e2e::runIn(dir.path(), e2e::ksweepPath(), options);
}

} // namespace

TEST(KsweepScreens, HelpReadsAndCreatesNothing)
{
    const std::string help = header + "KSWEEP20 /S     Show Current Settings\n"
                                      "KSWEEP20 /C     Configure Settings\n"
                                      "KSWEEP20        Run As Maintenance Event\n"
                                      "\n";
    for (const char *argument : {"/H", "/?", "/help"}) {
        e2e::TempDir empty;
        const auto result = ksweep(empty, argument);
        EXPECT_EQ(result.status, 0) << argument;
        EXPECT_EQ(result.out, help) << argument;
        EXPECT_TRUE(empty.names().empty()) << argument;
    }
}

TEST(KsweepScreens, ShowListsTheSampleDoorAndChangesNothing)
{
    e2e::TempDir dir;
    door_layout::writeSampleDoor(dir.path());
    std::vector<std::string> names = dir.names();
    std::vector<std::string> before;
    for (const auto &name : names)
        before.push_back(*dir.get(name));

    // The lower-case switch must work like the /S used in the fresh directory below.
    const auto result = ksweep(dir, "/s");
    EXPECT_EQ(result.status, 0);
    // Rows follow record order, and the two blanks after the date are there even when no
    // protection text comes next. Dates read month, day, year: 012596 is 25 January 1996.
    EXPECT_EQ(result.out, header + "Chat Corner                       Created: 010296  \n"
                                   "Retro Gaming                      Created: 010896  \n"
                                   "Garden Path                       Created: 010296  \n"
                                   "Sysop Lounge                      Created: 010296  Protected from deletion.\n"
                                   "Abandoned!                        Created: 010396  \n"
                                   "Old Movies                        Created: 010496  \n"
                                   "Book Nook                         Created: 030196  \n"
                                   "Night Sky                         Created: 012596  \n"
                                   "\n"
                                   "Inactive Days To Delete A Kestle: 30\n"
                                   "Days (even if active) To Delete A Kestle: Disabled\n"
                                   "\n");
    EXPECT_EQ(dir.names(), names);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(dir.get(names[i]), before[i]) << names[i];
}

TEST(KsweepScreens, ShowInAFreshDirectoryWritesTheDefaults)
{
    e2e::TempDir dir;
    const auto result = ksweep(dir, "/S");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, header + "\nInactive Days To Delete A Kestle: 30\n"
                                   "Days (even if active) To Delete A Kestle: Disabled\n\n");
    // The file is 20 bytes long, and 1E is 30, the inactive days shown on the screen. The explicit
    // length 4 keeps the zero bytes, where a plain literal would end after the first byte.
    EXPECT_EQ(dir.get("maint.dat"), std::string(16, '\0') + std::string("\x1E\0\0\0", 4));
    // Sixteen entries of seven bytes, a length of 6 and six digits, make 112 bytes. The literal is
    // split so that the digits are not taken into the hex escape.
    std::string dates;
    for (int n = 0; n < 16; ++n)
        dates += "\x06"
                 "030596";
    EXPECT_EQ(dir.get("main2.dat"), dates);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"main2.dat", "maint.dat"}));
}
