// The dry run against the night it previews, on random doors: what
// `--dry-run --json` says the night would do is what `--report --json`
// says the night then did, area by area and file by file, and what the
// report says it did is what the directory shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ksweep/ksweep_program.h"
#include "platform/cp437.h"
#include "platform/letter_case.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;
using testing_doubles::MemoryDirectory;
using testing_doubles::TestHost;
using Json = nlohmann::json;

namespace {

void copyInto(const MemoryDirectory &from, MemoryDirectory &to)
{
    for (const std::string &name : from.names()) {
        if (const auto bytes = from.get(name))
            to.put(name, *bytes);
        else
            to.putSpecial(name, *from.kindOf(name));
    }
}

class RandomDoor {
public:
    explicit RandomDoor(unsigned seed) : rng_(seed) {}

    // A door of every kind of area, dates valid and not, names in either
    // letter case, and now and then a directory where the night deletes.
    void writeTo(TestHost &t)
    {
        Door door;
        door.settings.inactiveDays = pick<std::int16_t>({0, 1, 10, 30, 45, 60, -5});
        door.settings.maxDays = pick<std::int16_t>({0, 0, 30, 60, 90, 400});
        const std::vector<std::string> owners = {"Ann", "Bob", "Cat", "Dan", "Eve", "M\x81ller", "Say \"Hi\""};
        for (int area = 1; area <= common::areaCount; ++area) {
            const std::string owner = pick(owners);
            const std::string name = "Area " + std::to_string(area) + (chance(5) ? " \x84\x94" : "");
            switch (below(7)) {
            case 0:
                break; // vacant
            case 1:
                door.area(area, "none", "Abandoned!", 3, date());
                break;
            case 2:
                door.area(area, "none", name, 3, date());
                break;
            case 3:
                door.area(area, owner, "offline", 3, date());
                break;
            default:
                door.area(area, owner, name, static_cast<std::int16_t>(below(200)), date());
            }
            door.settings.exempt.at(static_cast<std::size_t>(area - 1)) = chance(6) ? 1 : 0;
        }
        const int users = below(12);
        for (int i = 0; i < users; ++i)
            door.user(pick(owners), chance(6) ? "" : date());
        door.writeTo(t.files);
        if (chance(4))
            rename(t.files, "main.dat", "MAIN.DAT");
        if (chance(4) && t.files.has("user.dat"))
            rename(t.files, "user.dat", "USER.DAT");

        for (int area = 1; area <= common::areaCount; ++area) {
            const std::string base = common::messageBaseName(area);
            switch (below(5)) {
            case 0:
                break; // none
            case 1:
                t.files.put(base, "");
                break;
            case 2: {
                MessageRecord placeholder;
                placeholder.number = -1;
                placeholder.stamp = date();
                t.files.put(base, placeholder.encode());
                break;
            }
            default: {
                std::string bytes;
                const int count = 1 + below(4);
                for (int m = 0; m < count; ++m)
                    bytes += message(m + 1, chance(6) ? "none" : stamp());
                if (chance(8))
                    bytes += "tail";
                t.files.put(chance(6) ? platform::uppered(base) : base, bytes);
            }
            }
            if (chance(2))
                t.files.put(chance(5) ? platform::uppered(common::privateFileName(area))
                                      : common::privateFileName(area),
                            "private");
        }
        if (chance(6))
            t.files.putSpecial("privatea.dat", MemoryDirectory::Kind::directory);
        for (const char *flag : {"node.1", "NODE.2", "node.255", "a.bsy", "C.BSY", "main.bsy", "port.bsy"})
            if (chance(3))
                t.files.put(flag, "");
        if (chance(5))
            t.files.putSpecial("node.3", MemoryDirectory::Kind::directory);
        if (chance(2))
            t.files.put("log.txt", "old line\r\n");

        // Mostly a countable night; now and then one that cannot count.
        t.clock.time = {chance(10) ? 2026 : 1996, 1 + below(12), 1 + below(28), 4, 30};
    }

    // Now and then a night stopped within a removal, between its journal
    // and the journal's removal, leaves that removal for the next night.
    void maybeStopANight(TestHost &t)
    {
        if (!chance(3))
            return;
        TestHost scratch;
        copyInto(t.files, scratch.files);
        scratch.clock.time = t.clock.time;
        std::vector<long> journalSteps;
        long steps = 0;
        scratch.files.beforeOperation = [&](testing_doubles::Op, const std::string &name) {
            ++steps;
            if (name == "ksweep.jnl")
                journalSteps.push_back(steps);
        };
        runKsweep(scratch);
        if (journalSteps.size() < 2)
            return;
        const std::size_t removal = static_cast<std::size_t>(below(static_cast<int>(journalSteps.size() - 1)));
        const long first = journalSteps[removal];
        const long stopAt = first + 1 + below(static_cast<int>(journalSteps[removal + 1] - first));

        t.files.stopBeforeOperation(stopAt);
        try {
            runKsweep(t);
        } catch (const testing_doubles::Stopped &) {
        }
        t.console = {};
    }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int oneIn) { return below(oneIn) == 0; }
    template <typename T> T pick(const std::vector<T> &from)
    {
        return from[static_cast<std::size_t>(below(static_cast<int>(from.size())))];
    }

    std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
    std::string date()
    {
        if (chance(12))
            return pick<std::string>({"", "123456", "0101", "010193"});
        return twoDigits(1 + below(12)) + twoDigits(1 + below(28)) + (chance(3) ? "95" : "96");
    }
    std::string stamp()
    {
        const std::string d = date();
        if (d.size() != 6)
            return d;
        return d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 2) + "  21:15";
    }
    static void rename(MemoryDirectory &files, const std::string &from, const std::string &to)
    {
        const std::string bytes = *files.get(from);
        files.erase(from);
        files.put(to, bytes);
    }

    std::mt19937 rng_;
};

// Every name of the directory with its bytes (or its kind, for an entry
// that is no file).
std::map<std::string, std::string> everything(const MemoryDirectory &files)
{
    std::map<std::string, std::string> out;
    for (const std::string &name : files.names())
        out[name] = files.get(name).value_or("(not a file)");
    return out;
}

// The document the program wrote, as standard output gets it.
Json documentOf(const testing_doubles::ScreenConsole &console)
{
    std::string shown;
    const std::string &text = console.transcript;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        shown += platform::cp437ToUtf8(text.substr(start, end - start)) + "\n";
    return Json::parse(shown);
}

std::vector<std::string> apartFromRecovery(std::vector<std::string> lines)
{
    std::erase_if(lines, [](const std::string &line) { return line.find("a stopped run") != std::string::npos; });
    return lines;
}

std::vector<std::string> listed(const Json &names)
{
    return names.get<std::vector<std::string>>();
}

} // namespace

TEST(NightReportAgreement, TheDryRunSaysWhatTheNightThenDoesOnTwoHundredRandomDoors)
{
    int freed = 0, recovered = 0, passedOver = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("door " + std::to_string(seed));
        TestHost preview;
        RandomDoor door(seed);
        door.writeTo(preview);
        door.maybeStopANight(preview);
        TestHost night;
        copyInto(preview.files, night.files);
        night.clock.time = preview.clock.time;

        const auto before = everything(preview.files);
        const std::vector<std::string> dryRun = {"--dry-run", "--json"};
        const std::vector<std::string> report = {"--json", "--report"};
        const int previewStatus = ksweep::runKsweepProgram(preview.host, dryRun, "1");
        EXPECT_EQ(everything(preview.files), before);
        const int nightStatus = ksweep::runKsweepProgram(night.host, report, "1");
        ASSERT_EQ(previewStatus, nightStatus);
        // The recovery's warning tells what the dry run would do and what
        // the night did; every other line is the same.
        EXPECT_EQ(apartFromRecovery(preview.console.errors), apartFromRecovery(night.console.errors));
        EXPECT_EQ(preview.console.errors.size(), night.console.errors.size());

        // Both end the same, whatever the end; only their times may differ.
        const Json would = documentOf(preview.console);
        const Json did = documentOf(night.console);
        EXPECT_EQ(would["dryRun"], true);
        EXPECT_EQ(did["dryRun"], false);
        for (const char *member : {"ok", "status", "reason", "date", "dateIso", "totals"})
            EXPECT_EQ(would[member], did[member]) << member;
        EXPECT_EQ(did["status"], nightStatus);
        if (nightStatus != 0)
            continue;
        EXPECT_EQ(would["recovery"], did["recovery"]);
        EXPECT_EQ(would["areas"], did["areas"]);
        EXPECT_EQ(would["files"], did["files"]);

        // What the report says the night did is what the directory shows.
        const auto after = everything(night.files);
        std::set<std::string> changed, created, deleted;
        for (const auto &[name, bytes] : before) {
            const auto now = after.find(name);
            if (now == after.end())
                deleted.insert(name);
            else if (now->second != bytes)
                changed.insert(name);
        }
        for (const auto &[name, bytes] : after)
            if (!before.count(name))
                created.insert(name);
        const auto asSet = [](const std::vector<std::string> &names) {
            return std::set<std::string>(names.begin(), names.end());
        };
        // A removal undone by the recovery and made anew leaves its files
        // as the stopped run left them: written, changed back.
        const auto written = asSet(listed(did["files"]["changed"]));
        if (did["recovery"].is_null())
            EXPECT_EQ(written, changed);
        else
            EXPECT_TRUE(std::includes(written.begin(), written.end(), changed.begin(), changed.end()));
        EXPECT_EQ(asSet(listed(did["files"]["created"])), created);
        EXPECT_EQ(asSet(listed(did["files"]["deleted"])), deleted);

        for (const Json &area : did["areas"])
            freed += area["verdict"].get<std::string>().rfind("freed", 0) == 0;
        recovered += !did["recovery"].is_null();
        passedOver += !did["files"]["notDeleted"].empty();
    }
    // The doors reach what the report tells apart.
    EXPECT_GT(freed, 100);
    EXPECT_GT(recovered, 5);
    EXPECT_GT(passedOver, 5);
}
