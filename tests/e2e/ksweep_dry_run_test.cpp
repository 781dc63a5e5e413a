// The dry run previews the night exactly: it changes nothing, and the
// night after it frees what it said and touches the files it listed.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

namespace {

using Files = std::map<std::string, std::string>;

// The names of the areas a dry run's report gives a verdict of freeing:
// the name column lies under its heading, the verdict ends the line.
std::map<std::string, std::string> freedInReport(const std::string &report)
{
    std::map<std::string, std::string> freed;
    std::istringstream lines(report);
    std::string line;
    std::size_t nameWidth = 0;
    while (std::getline(lines, line)) {
        if (line.starts_with("   Name "))
            nameWidth = line.find("  Owner") - 3;
        const std::size_t verdict = line.rfind("  freed: ");
        if (nameWidth == 0 || verdict == std::string::npos)
            continue;
        const std::string name = line.substr(3, nameWidth);
        freed[name.substr(0, name.find_last_not_of(' ') + 1)] = line.substr(verdict + 2);
    }
    return freed;
}

} // namespace

TEST(KsweepDryRun, PreviewsTheNightThatThenFreesExactlyWhatItSaid)
{
    e2e::TempDir dir;
    e2e::writeSampleNightDoor(dir);
    const Files before = dir.contents();

    const auto preview = e2e::runKsweep(dir, {"--dry-run"});
    EXPECT_EQ(preview.status, 0);
    EXPECT_EQ(preview.err, "");
    ASSERT_TRUE(preview.out.starts_with(e2e::sampleNightScreen)) << preview.out;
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
        const std::size_t at = report.find(std::string{'\n', letter, ' ', ' '});
        return at == std::string::npos ? std::string() : report.substr(at + 1, report.find('\n', at + 1) - at - 1);
    };
    EXPECT_TRUE(row('d').starts_with("d  Sysop Lounge  The Sysop ")) << report;
    EXPECT_TRUE(row('d').ends_with("  protected")) << report;
    // Counted from an empty base's date; no user of that name.
    EXPECT_NE(row('h').find("  01/25/96 39e  no user  "), std::string::npos) << report;

    const auto night = e2e::runKsweep(dir, {});
    EXPECT_EQ(night.status, 0);
    EXPECT_EQ(night.out, e2e::sampleNightScreen);
    const Files after = dir.contents();
    std::set<std::string> said;
    for (const auto &[name, verdict] : verdicts)
        said.insert(name);
    EXPECT_EQ(e2e::freedInMainDat(before.at("main.dat"), after.at("main.dat")), said);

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
