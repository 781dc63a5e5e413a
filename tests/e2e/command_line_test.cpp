// The command lines of both programs as a sysop types them: the DOS-era
// switches keep their meaning, and long options never start a night.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"
#include "tools/layout/door_layout.h"

namespace {

using Files = std::map<std::string, std::string>;

// The banner that opens the /S, /C and /H screens. The rule under the title is 32 characters of
// three bytes each in UTF-8, 96 bytes in all. The checks compare bytes, so the count and the
// newlines must match the program's.
const std::string header = [] {
    std::string text = "\nKestle Maintenance Utility v2.0\n";
    for (int i = 0; i < 32; ++i)
        text += "\u2500";
    return text + "\n";
}();

} // namespace

// Each row runs in a door of its own, so a night that frees areas cannot affect the next row.
TEST(KsweepCommandLine, EachFirstArgumentHasItsEffect)
{
    enum class Effect { night, nothing, settings };
    struct Case {
        std::string argument;
        int status;
        // An empty one matches whatever was printed, so the refused rows rest on the status,
        // standard error and unchanged files.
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
    // A leading dash is refused with status 2 unless the word is --help, --version or --dry-run.
    // After a slash the letter's case does not matter and /Show acts as /S, while /X and /dry-run
    // run the night with a notice. --dry-run prints the night's screen and a line of its own, yet
    // leaves the files alone.
    const Case cases[] = {
        {"", 0, e2e::sampleNightScreen, Effect::night, ""},
        {"-S", 2, "", Effect::nothing, unknown("-S")},
        {"S", 0, e2e::sampleNightScreen, Effect::night, noSwitch("S")},
        {"\\S", 0, e2e::sampleNightScreen, Effect::night, noSwitch("\\S")},
        {"/X", 0, e2e::sampleNightScreen, Effect::night, noSwitch("/X")},
        {"-help", 2, "", Effect::nothing, unknown("-help")},
        {"-h", 2, "", Effect::nothing, unknown("-h")},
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
        // The empty row passes no argument at all, not an empty string. The other rows add /S:
        // were it obeyed, the /X row would show the settings instead of running the night.
        if (!c.argument.empty())
            arguments = {c.argument, "/S"}; // only the first argument counts
        const auto result = e2e::runKsweep(dir, arguments, "30\n60\nnnnnnnnnnnnnnnnn");
        EXPECT_EQ(result.status, c.status) << c.argument;
        EXPECT_TRUE(result.out.starts_with(c.outStart)) << c.argument << ":\n" << result.out;
        EXPECT_EQ(result.err, c.err) << c.argument;
        const Files after = dir.contents();
        switch (c.effect) {
        case Effect::night:
            // The whole screen this time: a trailing "Dry run in" would pass the prefix check
            // above but not this one.
            EXPECT_EQ(result.out, e2e::sampleNightScreen) << c.argument;
            EXPECT_EQ(e2e::freedInMainDat(before.at("main.dat"), after.at("main.dat")).size(), 4u) << c.argument;
            break;
        case Effect::nothing:
            // Names and bytes are both compared, so a newly created file fails this just as a
            // changed one does.
            EXPECT_EQ(after, before) << c.argument;
            break;
        case Effect::settings:
            EXPECT_NE(result.out.find("Saving..."), std::string::npos);
            // This needs answers that differ from the sample door's settings; keep them different
            // when changing either.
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
        const auto result = e2e::runKsweep(empty, {option});
        EXPECT_EQ(result.status, 0) << option;
        EXPECT_TRUE(empty.names().empty()) << option;
        EXPECT_EQ(result.err, "") << option;
    }
    e2e::TempDir empty;
    const auto version = e2e::runKsweep(empty, {"--version"});
    // With empty output both sides would be npos, since size() - 1 wraps round, and this check
    // would pass. The size check below is therefore needed: it asks for more than the 10 bytes of
    // name, space and newline, so some version text must be there.
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1); // one line
    EXPECT_GT(version.out.size(), std::string("KSWEEP20 \n").size());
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
        // A door still to be upgraded, so that an upgrade started by mistake would show as changed
        // files.
        door_layout::writePreviousDoor(dir.path());
        const Files before = dir.contents();
        e2e::RunOptions options;
        options.arguments = {c.argument};
        const auto result = e2e::runIn(dir.path(), e2e::ksliftPath(), options);
        EXPECT_EQ(result.status, c.status) << c.argument;
        EXPECT_TRUE(result.out.starts_with(c.outStart)) << c.argument << ":\n" << result.out;
        EXPECT_EQ(result.err, c.err) << c.argument;
        EXPECT_EQ(dir.contents(), before) << c.argument;
    }

    // Here the first argument has no leading dash, so the upgrade runs and the --help after it is
    // not acted on.
    e2e::TempDir dir;
    door_layout::writePreviousDoor(dir.path());
    e2e::RunOptions options;
    options.arguments = {"/X", "--help"};
    const auto result = e2e::runIn(dir.path(), e2e::ksliftPath(), options);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("        Finished."), std::string::npos);
    // 16 records of 66 bytes make 1,056; the previous layout's 8 of 70 make 560, so the size tells
    // the two apart.
    EXPECT_EQ(dir.get("main.dat")->size(), 16u * 66u);
}
