// The command lines of both programs as a sysop types them: the DOS-era
// switches keep their meaning, long options never start a night, the dry
// run previews the night exactly, and what goes wrong is said on stderr.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"
#include "tools/layout/door_layout.h"

namespace {

using Files = std::map<std::string, std::string>;

const std::string nightTime = "@1996-03-05 14:07:00";

const std::string header = [] {
    std::string text = "\nKestle Maintenance Utility v2.0\n";
    for (int i = 0; i < 32; ++i)
        text += "\u2500";
    return text + "\n";
}();

e2e::RunResult ksweep(const e2e::TempDir &dir, const std::vector<std::string> &arguments, const std::string &input = "",
                      const std::string &fakeTime = nightTime)
{
    e2e::RunOptions options;
    options.arguments = arguments;
    options.input = input;
    options.fakeTime = fakeTime;
    return e2e::runIn(dir.path(), e2e::ksweepPath(), options);
}

bool startsWith(const std::string &text, const std::string &start)
{
    return text.rfind(start, 0) == 0;
}

// The names of the areas a dry run's report gives a verdict of freeing:
// the name column lies under its heading, the verdict ends the line.
std::map<std::string, std::string> freedInReport(const std::string &report)
{
    std::map<std::string, std::string> freed;
    std::istringstream lines(report);
    std::string line;
    std::size_t nameWidth = 0;
    while (std::getline(lines, line)) {
        if (startsWith(line, "   Name "))
            nameWidth = line.find("  Owner") - 3;
        const std::size_t verdict = line.rfind("  freed: ");
        if (nameWidth == 0 || verdict == std::string::npos)
            continue;
        const std::string name = line.substr(3, nameWidth);
        freed[name.substr(0, name.find_last_not_of(' ') + 1)] = line.substr(verdict + 2);
    }
    return freed;
}

// The names of the areas main.dat shows abandoned that were not before.
std::set<std::string> freedInMainDat(const std::string &before, const std::string &after)
{
    std::set<std::string> freed;
    for (std::size_t at = 0; at + 66 <= after.size(); at += 66) {
        const std::string name = before.substr(at + 32, static_cast<unsigned char>(before[at + 31]));
        if (after.substr(at + 31, 11) == "\x0A"
                                         "Abandoned!" &&
            before.substr(at + 31, 11) != after.substr(at + 31, 11))
            freed.insert(name);
    }
    return freed;
}

} // namespace

TEST(KsweepCommandLine, EachFirstArgumentHasItsEffect)
{
    enum class Effect { night, nothing, settings };
    struct Case {
        std::string argument;
        int status;
        std::string outStart; // what standard output begins with
        Effect effect;
        std::string err;
    };
    const std::string help = header + "KSWEEP20 /S     Show Current Settings\n"
                                      "KSWEEP20 /C     Configure Settings\n"
                                      "KSWEEP20        Run As Maintenance Event\n\n";
    const std::string show = header + "Chat Corner ";
    const auto unknown = [](const std::string &option) {
        return "KSWEEP20: unknown option '" + option + "'; try 'KSWEEP20 --help'\n";
    };
    // The night as ever, and a line that says so.
    const auto noSwitch = [](const std::string &argument) {
        return "KSWEEP20: '" + argument +
               "' is not a switch, so this run was the maintenance night (KSWEEP20 --help lists the switches)\n";
    };
    const Case cases[] = {
        {"", 0, e2e::sampleNightScreen, Effect::night, ""},
        {"-S", 0, e2e::sampleNightScreen, Effect::night, noSwitch("-S")},
        {"S", 0, e2e::sampleNightScreen, Effect::night, noSwitch("S")},
        {"\\S", 0, e2e::sampleNightScreen, Effect::night, noSwitch("\\S")},
        {"/X", 0, e2e::sampleNightScreen, Effect::night, noSwitch("/X")},
        {"-help", 0, e2e::sampleNightScreen, Effect::night, noSwitch("-help")},
        {"-h", 0, e2e::sampleNightScreen, Effect::night, noSwitch("-h")},
        {"/dry-run", 0, e2e::sampleNightScreen, Effect::night, noSwitch("/dry-run")},
        {"/S", 0, show, Effect::nothing, ""},
        {"/s", 0, show, Effect::nothing, ""},
        {"/Show", 0, show, Effect::nothing, ""},
        {"/c", 0, header + "Enter 0 to disable", Effect::settings, ""},
        {"/h", 0, help, Effect::nothing, ""},
        {"/H", 0, help, Effect::nothing, ""},
        {"/?", 0, help, Effect::nothing, ""},
        {"--help", 0, "Usage: KSWEEP20 [/S | /C | /H | /?]\n", Effect::nothing, ""},
        {"--version", 0, "KSWEEP20 ", Effect::nothing, ""},
        {"--dry-run", 0, e2e::sampleNightScreen + "Dry run in ", Effect::nothing, ""},
        {"--bogus", 2, "", Effect::nothing, unknown("--bogus")},
        {"--", 2, "", Effect::nothing, unknown("--")},
    };
    for (const Case &c : cases) {
        e2e::TempDir dir;
        e2e::writeSampleNightDoor(dir);
        const Files before = dir.contents();
        std::vector<std::string> arguments;
        if (!c.argument.empty())
            arguments = {c.argument, "/S"}; // only the first argument counts
        const auto result = ksweep(dir, arguments, "30\n60\nnnnnnnnnnnnnnnnn");
        EXPECT_EQ(result.status, c.status) << c.argument;
        EXPECT_TRUE(startsWith(result.out, c.outStart)) << c.argument << ":\n" << result.out;
        EXPECT_EQ(result.err, c.err) << c.argument;
        const Files after = dir.contents();
        switch (c.effect) {
        case Effect::night:
            EXPECT_EQ(result.out, e2e::sampleNightScreen) << c.argument;
            EXPECT_EQ(freedInMainDat(before.at("main.dat"), after.at("main.dat")).size(), 4u) << c.argument;
            break;
        case Effect::nothing:
            EXPECT_EQ(after, before) << c.argument;
            break;
        case Effect::settings:
            EXPECT_NE(result.out.find("Saving..."), std::string::npos);
            EXPECT_NE(after.at("maint.dat"), before.at("maint.dat"));
            EXPECT_EQ(after.at("main.dat"), before.at("main.dat"));
            break;
        }
    }
}

TEST(KsweepCommandLine, HelpAndVersionCreateNothingInAnEmptyDirectory)
{
    for (const char *option : {"--help", "--version"}) {
        e2e::TempDir empty;
        const auto result = ksweep(empty, {option});
        EXPECT_EQ(result.status, 0) << option;
        EXPECT_TRUE(empty.names().empty()) << option;
        EXPECT_EQ(result.err, "") << option;
    }
    e2e::TempDir empty;
    const auto version = ksweep(empty, {"--version"});
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1); // one line
    EXPECT_GT(version.out.size(), std::string("KSWEEP20 \n").size());
}

TEST(KsweepDryRun, PreviewsTheNightThatThenFreesExactlyWhatItSaid)
{
    e2e::TempDir dir;
    e2e::writeSampleNightDoor(dir);
    const Files before = dir.contents();

    const auto preview = ksweep(dir, {"--dry-run"});
    EXPECT_EQ(preview.status, 0);
    EXPECT_EQ(preview.err, "");
    ASSERT_TRUE(startsWith(preview.out, e2e::sampleNightScreen)) << preview.out;
    // Not a byte of any file changed, none appeared and none went.
    EXPECT_EQ(dir.contents(), before);

    const std::string report = preview.out.substr(e2e::sampleNightScreen.size());
    const std::map<std::string, std::string> verdicts = {
        {"Chat Corner", "freed: idle"},
        {"Retro Gaming", "freed: idle"},
        {"Garden Path", "freed: age"},
        {"Night Sky", "freed: idle"},
    };
    EXPECT_EQ(freedInReport(report), verdicts);
    const auto row = [&](char letter) {
        const std::size_t at = report.find("\n" + std::string(1, letter) + "  ");
        return at == std::string::npos ? std::string() : report.substr(at + 1, report.find('\n', at + 1) - at - 1);
    };
    EXPECT_TRUE(startsWith(row('d'), "d  Sysop Lounge  The Sysop ")) << report;
    EXPECT_TRUE(row('d').ends_with("  protected")) << report;
    // Counted from an empty base's date; no user of that name.
    EXPECT_NE(row('h').find("  01/25/96 39e  no user  "), std::string::npos) << report;

    const auto night = ksweep(dir, {});
    EXPECT_EQ(night.status, 0);
    EXPECT_EQ(night.out, e2e::sampleNightScreen);
    const Files after = dir.contents();
    std::set<std::string> said;
    for (const auto &[name, verdict] : verdicts)
        said.insert(name);
    EXPECT_EQ(freedInMainDat(before.at("main.dat"), after.at("main.dat")), said);

    // The files it listed are the ones the night changed, made and deleted.
    std::vector<std::string> changed, created, deleted;
    for (const auto &[name, bytes] : after)
        if (!before.count(name))
            created.push_back(name);
        else if (before.at(name) != bytes)
            changed.push_back(name);
    for (const auto &[name, bytes] : before)
        if (!after.count(name))
            deleted.push_back(name);
    const auto listed = [](const char *what, const std::vector<std::string> &names) {
        std::string line = std::string("Files the night would ") + what + ":";
        for (std::size_t i = 0; i < names.size(); ++i)
            line += (i == 0 ? " " : ", ") + names[i];
        return (names.empty() ? line + " none" : line) + "\n";
    };
    EXPECT_NE(report.find(listed("change", changed) + listed("create", created) + listed("delete", deleted)),
              std::string::npos)
        << report;
}

TEST(KsweepFailureReasons, AReadOnlyLogGivesTheSameExitAndReasonWithAndWithoutTheDryRun)
{
    for (const char *argument : {"--dry-run", ""}) {
        e2e::TempDir dir;
        e2e::writeSampleNightDoor(dir);
        dir.put("log.txt", "Earlier line\r\n");
        ASSERT_EQ(::chmod(dir.file("log.txt").c_str(), 0444), 0);
        const Files before = dir.contents();

        e2e::RunResult result;
        if (::geteuid() == 0) {
            // Root writes any file: run as an ordinary user who owns the door,
            // from a copy that user can reach wherever the build lies.
            e2e::TempDir programs;
            const std::string program = e2e::copyRunnableByEveryone(programs, e2e::ksweepPath());
            ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
            for (const auto &name : dir.names())
                ASSERT_EQ(::chown(dir.file(name).c_str(), 65534, 65534), 0);
            e2e::RunOptions options;
            options.fakeTime = "";
            options.arguments = {"--reuid=65534", "--regid=65534",         "--clear-groups",
                                 "env",           "FAKETIME=" + nightTime, "LD_PRELOAD=" + e2e::faketimeLibrary(),
                                 program};
            if (*argument)
                options.arguments.push_back(argument);
            result = e2e::runIn(dir.path(), "/usr/bin/setpriv", options);
        } else {
            result = ksweep(dir, *argument ? std::vector<std::string>{argument} : std::vector<std::string>{});
        }
        EXPECT_EQ(result.status, 1) << argument;
        EXPECT_EQ(result.err, "KSWEEP20: cannot write log.txt: Permission denied\n") << argument;
        EXPECT_TRUE(startsWith(result.out, "Kestle Maintenance Utility v2.0\n")) << argument;
        EXPECT_NE(result.out.find("Removing Chat Corner...  \n"), std::string::npos) << argument;
        EXPECT_EQ(result.out.find("Done..."), std::string::npos) << argument;
        EXPECT_EQ(dir.contents(), before) << argument;
    }
}

TEST(KsweepWarnings, TheClockAndAMissingMainDatAreToldOnceOnStandardError)
{
    for (const char *argument : {"", "--dry-run"}) {
        e2e::TempDir empty;
        const std::string path = std::filesystem::canonical(empty.path()).string();
        std::vector<std::string> arguments;
        if (*argument)
            arguments.push_back(argument);
        const auto result = ksweep(empty, arguments, "", "@2026-12-23 23:05:00");
        EXPECT_EQ(result.status, 0) << argument;
        EXPECT_TRUE(startsWith(result.out, "Kestle Maintenance Utility v2.0\nNightly area upkeep for the Kestle door\n"
                                           "\nDone...\n\n"))
            << argument;
        EXPECT_EQ(result.err, "KSWEEP20: no main.dat in " + path +
                                  ": not a door directory? (every area reads offline)\n"
                                  "KSWEEP20: today (12/23/26) lies outside 1994-1999, where no day can be counted: "
                                  "no area is freed by the rules; set the board's clock, e.g. "
                                  "KESTLE_CLOCK=-28y, or open the years to 2093 with "
                                  "KESTLE_YEARS=1994-2093; see KSWEEP20(1), DATES\n")
            << argument;
        // The night still leaves its settings files, as it always has; the
        // dry run leaves nothing.
        EXPECT_EQ(empty.names().size(), *argument ? 0u : 2u) << argument;
    }
}

TEST(KsliftCommandLine, LongOptionsTouchNoFileAndOtherArgumentsAreIgnored)
{
    struct Case {
        std::string argument;
        int status;
        std::string outStart;
        std::string err;
    };
    const auto unknown = [](const std::string &option) {
        return "KSLIFT20: unknown option '" + option + "'; try 'KSLIFT20 --help'\n";
    };
    const Case cases[] = {
        {"--help", 0, "Usage: KSLIFT20\n", ""},
        {"--version", 0, "KSLIFT20 ", ""},
        {"--dry-run", 2, "", unknown("--dry-run")},
        {"--bogus", 2, "", unknown("--bogus")},
        {"--", 2, "", unknown("--")},
    };
    for (const Case &c : cases) {
        e2e::TempDir dir;
        door_layout::writePreviousDoor(dir.path());
        const Files before = dir.contents();
        e2e::RunOptions options;
        options.arguments = {c.argument};
        const auto result = e2e::runIn(dir.path(), e2e::ksliftPath(), options);
        EXPECT_EQ(result.status, c.status) << c.argument;
        EXPECT_TRUE(startsWith(result.out, c.outStart)) << c.argument << ":\n" << result.out;
        EXPECT_EQ(result.err, c.err) << c.argument;
        EXPECT_EQ(dir.contents(), before) << c.argument;
    }

    e2e::TempDir dir;
    door_layout::writePreviousDoor(dir.path());
    e2e::RunOptions options;
    options.arguments = {"/X", "--help"};
    const auto result = e2e::runIn(dir.path(), e2e::ksliftPath(), options);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("        Finished."), std::string::npos);
    EXPECT_EQ(dir.get("main.dat")->size(), 16u * 66u);
}

TEST(KsweepWarnings, StayOnATerminalBelowTheScreenTheyFollow)
{
    e2e::TempDir dir;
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

TEST(MakeDoorCommandLine, HelpIsAnAnswerAndAMistakeIsNot)
{
    e2e::TempDir dir;
    e2e::RunOptions options;
    options.fakeTime = "";
    options.arguments = {"--help"};
    const auto help = e2e::runIn(dir.path(), e2e::makeDoorPath(), options);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(startsWith(help.out, "usage: make_door sample|previous DIRECTORY\n")) << help.out;
    EXPECT_NE(help.out.find("5 March 1996"), std::string::npos);
    EXPECT_EQ(help.err, "");

    options.arguments = {"bogus", dir.path()};
    const auto wrong = e2e::runIn(dir.path(), e2e::makeDoorPath(), options);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, "make_door: unknown kind bogus\n" + help.out);
    EXPECT_TRUE(dir.names().empty());
}
