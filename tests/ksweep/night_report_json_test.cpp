// The document of --json on every end a night can come to: how it ended
// ("ok", "status", "reason", "warnings") is what standard error says, and
// what the night did not come to is null.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ksweep/ksweep_program.h"
#include "platform/cp437.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;
using Json = nlohmann::json;

namespace {

void writeGoodDoor(MemoryDirectory &files)
{
    Door door;
    door.area(1, "Ann", "Idle Hall", 4, "020196");
    door.user("Ann", "010196");
    door.writeTo(files);
    files.put("msga.dat", message(4, "01/20/96  10:00"));
}

// The transcript as standard output gets it, which must be ASCII alone.
Json documentOf(const std::string &transcript)
{
    for (const char c : transcript)
        EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << static_cast<int>(static_cast<unsigned char>(c));
    return Json::parse(transcript);
}

} // namespace

TEST(NightReportJson, EveryEndOfTheNightGivesADocumentThatSaysHowItEnded)
{
    const struct {
        const char *name;
        std::function<void(TestHost &)> setUp;
        std::optional<std::string> refusal;
        int status;
        bool ok;
        bool areas; // the night came to its area pass
    } cases[] = {
        {"a good night", [](TestHost &t) { writeGoodDoor(t.files); }, std::nullopt, 0, true, true},
        {"a night with a warning",
         [](TestHost &t) {
             writeGoodDoor(t.files);
             t.files.put("maint.dat", "short");
         },
         std::nullopt, 0, false, true},
        {"no main.dat", [](TestHost &) {}, std::nullopt, 0, false, true},
        {"main.dat not a file", [](TestHost &t) { t.files.putSpecial("main.dat", MemoryDirectory::Kind::directory); },
         std::nullopt, -1, false, true},
        {"the previous layout", [](TestHost &t) { t.files.put("main.dat", std::string(8 * 70, '\x01')); }, std::nullopt,
         1, false, false},
        {"another run holds the directory",
         [](TestHost &t) {
             writeGoodDoor(t.files);
             t.lock.heldTries = -1;
         },
         std::nullopt, 1, false, false},
        {"the directory cannot be locked",
         [](TestHost &t) {
             writeGoodDoor(t.files);
             t.lock.failing = true;
         },
         std::nullopt, 0, false, true},
        {"a message base cannot be read",
         [](TestHost &t) {
             writeGoodDoor(t.files);
             t.files.failOn(Op::read, "msga.dat");
         },
         std::nullopt, 1, false, false},
        {"root refused", [](TestHost &t) { writeGoodDoor(t.files); }, "refusing to run as root in /memory/door", 1,
         false, false},
    };
    for (const auto &c : cases) {
        for (const bool dryRun : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (dryRun ? ", dry run" : ", report"));
            TestHost t;
            c.setUp(t);
            t.clock.seconds = 820800000; // 1996-01-05 00:00 UTC
            const std::vector<std::string> arguments = {dryRun ? "--dry-run" : "--report", "--json"};
            const int status = ksweep::runKsweepProgram(t.host, arguments, "1", c.refusal);
            if (c.status >= 0) {
                EXPECT_EQ(status, c.status);
            }
            const Json document = documentOf(t.console.transcript);
            EXPECT_EQ(document["status"], status);
            EXPECT_EQ(document["ok"], c.ok);
            EXPECT_EQ(document["format"], 1);
            EXPECT_EQ(document["dryRun"], dryRun);
            EXPECT_EQ(document["directory"], "/memory/door");
            EXPECT_EQ(document["startedAt"], "1996-01-05T00:00:00Z");

            // Standard error: the warnings, then the reason of a failure;
            // the document names them as they are written there.
            std::vector<std::string> errors = t.console.errors;
            std::erase_if(errors, [](const std::string &line) { return line.find("waiting up to") != line.npos; });
            if (status == 0) {
                EXPECT_EQ(document["reason"], nullptr);
            } else {
                ASSERT_FALSE(errors.empty());
                EXPECT_EQ(document["reason"], errors.back());
                errors.pop_back();
            }
            EXPECT_EQ(document["warnings"], errors);

            // A night that did not come to its area pass has no areas; the
            // report's night stops before it without main.dat.
            const bool areas = c.areas && (dryRun || std::string(c.name) != "no main.dat");
            EXPECT_EQ(document["areas"].is_array(), areas);
            EXPECT_EQ(document["totals"].is_object(), areas);
            if (areas) {
                EXPECT_EQ(document["areas"].size(), 16u);
                EXPECT_EQ(document["date"], "030596");
                EXPECT_EQ(document["dateIso"], "1996-03-05");
            }
            // Nobody reads the screen: a refusal does not wait for it; only
            // the lock is waited for.
            if (std::string(c.name) != "another run holds the directory") {
                EXPECT_EQ(t.clock.waits, std::vector<int>{});
            }
        }
    }
}

TEST(NightReportJson, TheVersionGuardsRefusalStillTellsTheDateAndTheLogLineItWouldWrite)
{
    TestHost t;
    t.files.put("main.dat", std::string(8 * 70, '\x01'));
    const std::vector<std::string> arguments = {"--dry-run", "--json"};
    ASSERT_EQ(ksweep::runKsweepProgram(t.host, arguments, "1"), 1);
    const Json document = documentOf(t.console.transcript);
    EXPECT_EQ(document["date"], "030596");
    EXPECT_EQ(document["areas"], nullptr);
    EXPECT_EQ(document["files"]["created"], Json::array({"log.txt"}));
}

// Door texts are code page 437: every byte is a character, the control
// codes included, and arrives as that character, escaped.
TEST(NightReportJson, DoorTextsArriveAsTheirCharacters)
{
    std::string name, owner;
    for (int byte = 1; byte < 32; ++byte)
        name += static_cast<char>(byte);
    for (int byte = 127; byte < 157; ++byte)
        owner += static_cast<char>(byte);
    owner[1] = '"';
    owner[2] = '\\';
    TestHost t;
    Door door;
    door.area(1, owner, name);
    door.writeTo(t.files);
    const std::vector<std::string> arguments = {"--dry-run", "--json"};
    ASSERT_EQ(ksweep::runKsweepProgram(t.host, arguments, "1"), 0);
    const Json document = documentOf(t.console.transcript);
    EXPECT_EQ(document["areas"][0]["name"], platform::cp437ToUtf8(name));
    EXPECT_EQ(document["areas"][0]["owner"], platform::cp437ToUtf8(owner));
}
