// KSWEEP20 --dry-run and --report as a monitor reads them: with --json
// standard output is one JSON document in UTF-8 and nothing else, and the
// dry run's document says what the night's then says it did.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/records.h"
#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

namespace {

using Json = nlohmann::json;

e2e::RunResult ksweep(const e2e::TempDir &dir, const std::vector<std::string> &arguments)
{
    e2e::RunOptions options;
    options.arguments = arguments;
    options.fakeTime = "@1996-03-05 14:07:00";
    return e2e::runIn(dir.path(), e2e::ksweepPath(), options);
}

// The sample night, with an area name in code page 437 that holds a
// quote, and its busy flag left as a directory.
void writeDoor(const e2e::TempDir &dir)
{
    e2e::writeSampleNightDoor(dir);
    std::string areas = *dir.get("main.dat");
    auto first = common::AreaRecord::decode(areas.substr(0, common::AreaRecord::size));
    first.name = "Caf\x82 \"Ecke\"";
    areas.replace(0, common::AreaRecord::size, first.encode());
    dir.put("main.dat", areas);
    ASSERT_EQ(::mkdir(dir.file("a.bsy").c_str(), 0777), 0);
}

} // namespace

TEST(KsweepJsonReport, TheDryRunsDocumentIsWhatTheNightThenReports)
{
    e2e::TempDir dir;
    writeDoor(dir);
    const auto before = dir.contents();

    const auto preview = ksweep(dir, {"--dry-run", "--json"});
    ASSERT_EQ(preview.status, 0);
    EXPECT_EQ(preview.err, "");
    EXPECT_EQ(dir.contents(), before);
    const Json would = Json::parse(preview.out); // nothing but the document
    EXPECT_EQ(would["dryRun"], true);
    EXPECT_EQ(would["areas"][0]["name"], "Caf\u00E9 \"Ecke\"");
    EXPECT_EQ(would["areas"][0]["verdict"], "freedForInactivity");
    EXPECT_EQ(would["files"]["notDeleted"], Json::array({"a.bsy"}));

    const auto night = ksweep(dir, {"--json", "--report"});
    ASSERT_EQ(night.status, 0);
    EXPECT_EQ(night.err, "");
    const Json did = Json::parse(night.out);
    EXPECT_EQ(did["dryRun"], false);
    for (const char *member : {"ok", "status", "reason", "warnings", "date", "dateIso", "areas", "totals", "files"})
        EXPECT_EQ(did[member], would[member]) << member;
    EXPECT_EQ(did["ok"], true);
    const auto after = dir.contents();
    for (const Json &name : did["files"]["deleted"])
        EXPECT_TRUE(before.count(name) && !after.count(name)) << name;
    for (const Json &name : did["files"]["changed"])
        EXPECT_NE(before.at(name), after.at(name)) << name;
    for (const Json &name : did["files"]["created"])
        EXPECT_TRUE(!before.count(name) && after.count(name)) << name;
}

// Without --json the night's screen comes first, then the report, in the
// past tense where the dry run's says "would".
TEST(KsweepJsonReport, WithoutJsonTheReportFollowsTheNightsScreen)
{
    e2e::TempDir dir;
    e2e::writeSampleNightDoor(dir);
    const auto night = ksweep(dir, {"--report"});
    ASSERT_EQ(night.status, 0);
    EXPECT_EQ(night.err, "");
    ASSERT_EQ(night.out.rfind(e2e::sampleNightScreen, 0), 0u) << night.out;
    const std::string report = night.out.substr(e2e::sampleNightScreen.size());
    EXPECT_EQ(report.rfind("Report of the night in ", 0), 0u) << report;
    EXPECT_NE(report.find("  freed: age\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nFiles the night changed: main.dat, msga.dat, msgb.dat, msgc.dat, msgh.dat\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("would"), std::string::npos);
}

// The document is ASCII whatever the path: a directory name that is no
// UTF-8 arrives with U+FFFD for its bad byte.
TEST(KsweepJsonReport, ADirectoryNameThatIsNoUtf8StaysAsciiInTheDocument)
{
    e2e::TempDir sample;
    e2e::writeSampleNightDoor(sample);
    e2e::TempDir parent;
    const std::string door = parent.path() + "/door\xFF";
    std::filesystem::copy(sample.path(), door);
    e2e::RunOptions options;
    options.arguments = {"--dry-run", "--json"};
    options.fakeTime = "@1996-03-05 14:07:00";
    const auto preview = e2e::runIn(door, e2e::ksweepPath(), options);
    ASSERT_EQ(preview.status, 0) << preview.err;
    for (const char c : preview.out)
        ASSERT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << static_cast<int>(static_cast<unsigned char>(c));
    const std::string directory = Json::parse(preview.out)["directory"];
    EXPECT_TRUE(directory.ends_with("/door\uFFFD")) << directory;
}
