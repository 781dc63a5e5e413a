// The night's warnings go to standard error once each, after the screen
// they belong to.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

TEST(KsweepWarnings, TheClockAndAMissingMainDatAreToldOnceOnStandardError)
{
    // Working as root, a night leaves a directory without main.dat as it
    // found it: it ends before its banner, with the one warning.
    const bool asRoot = ::geteuid() == 0;
    for (const char *argument : {"", "--dry-run"}) {
        e2e::TempDir empty;
        const std::string path = std::filesystem::canonical(empty.path()).string();
        std::vector<std::string> arguments;
        if (*argument)
            arguments.push_back(argument);
        const auto result = e2e::runKsweep(empty, arguments, "", "@2026-12-23 23:05:00");
        EXPECT_EQ(result.status, 0) << argument;
        const std::string noMainDat = "KSWEEP20: no main.dat in " + path + ": not a door directory? ";
        if (asRoot) {
            EXPECT_EQ(result.err, noMainDat + "(nothing was created or deleted here)\n") << argument;
            EXPECT_TRUE(empty.names().empty()) << argument;
            continue;
        }
        EXPECT_TRUE(result.out.starts_with("Kestle Maintenance Utility v2.0\nNightly area upkeep for the Kestle door\n"
                                           "\nDone...\n\n"))
            << argument;
        EXPECT_EQ(result.err, noMainDat +
                                  "(every area reads offline)\n"
                                  "KSWEEP20: today (12/23/26) lies outside 1994-1999, where no day can be counted: "
                                  "no area is freed by the rules; set the board's clock, e.g. "
                                  "KESTLE_CLOCK=-28y, or open the years to 2093 with "
                                  "KESTLE_YEARS=1994-2093; see KSWEEP20(1), DATES\n")
            << argument;
        // The board's own night still leaves its settings files, as it
        // always has; the dry run leaves nothing.
        EXPECT_EQ(empty.names().size(), *argument ? 0u : 2u) << argument;
    }
}

TEST(KsweepWarnings, StayOnATerminalBelowTheScreenTheyFollow)
{
    e2e::TempDir dir;
    // Root works as the directory's owner, whose night tells both warnings
    // (root's own night leaves a directory without main.dat alone).
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0); // nobody
    }
    e2e::TerminalSession terminal(dir.path(), e2e::fakeTimeAssignments("@2026-12-23 23:05:00") + " '" +
                                                  e2e::ksweepPath() + "'; echo $? > status; exec sleep 60");
    ASSERT_TRUE(terminal.waitFor("DATES")) << terminal.capture();
    std::string screen;
    for (char c : terminal.capture())
        if (c != '\n')
            screen += c; // long lines wrap at 80 columns
    const auto done = screen.find("Done...");
    const auto noDoor = screen.find("KSWEEP20: no main.dat in ");
    const auto today = screen.find("KSWEEP20: today (12/23/26) lies outside 1994-1999");
    ASSERT_NE(done, std::string::npos) << screen;
    EXPECT_LT(done, noDoor);
    EXPECT_LT(noDoor, today);
    EXPECT_NE(today, std::string::npos);
    EXPECT_EQ(screen.find("KSWEEP20: today", today + 1), std::string::npos);
}
