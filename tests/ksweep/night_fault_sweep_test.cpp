// A night that frees areas by both rules, failed, and separately stopped,
// at each of its file operations in turn. Whatever happens, every file is
// as it was or as the complete night leaves it: main.dat changes only in
// the records of areas that are freed, a base gains at most the whole
// notice, log.txt gains only whole removal lines, and an area counts as
// freed in main.dat only once its notice and its log line are there. A
// failure ends the night with the status it gives for that operation.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/area_names.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;

namespace {

using test_support::Operation;

constexpr std::size_t areaSize = common::AreaRecord::size;
const std::vector<std::string> busyFlags = {"node.1", "a.bsy", "main.bsy"};

// Areas 1, 3, 5 and 7 are idle past 100 days (by their last message, the
// date of the placeholder, their creation with no base, their owner's last
// call); area 2 is past 90 days old but active, and young enough that a
// base the rule could not read would not make it idle; 4 is active and
// young, 6 protected.
Door sweepDoor()
{
    Door door;
    door.settings.inactiveDays = 100;
    door.settings.maxDays = 90;
    door.settings.exempt[5] = 1;
    door.area(1, "Night Owl", "Chat Corner", 41, "010195");
    door.area(2, "Gray Beard", "Old Timers", 9, "120195");
    door.area(3, "New Kid", "Fresh Start", 0, "010195");
    door.area(4, "Busy Bee", "Lively", 5, "030196");
    door.area(5, "Gone Away", "Empty Nest", 0, "100195");
    door.area(6, "Keeper", "Protected", 3, "010195");
    door.area(7, "Quiet One", "By Owner", 12, "010196");
    for (const char *name : {"Night Owl", "Gray Beard", "New Kid", "Keeper"})
        door.user(name, "030496");
    door.user("Busy Bee", today);
    door.user("Quiet One", "100195");
    return door;
}

void putSweepDoor(MemoryDirectory &files)
{
    sweepDoor().writeTo(files);
    files.put("msga.dat", message(40, "09/19/95  21:00") + message(41, "10/01/95  22:15"));
    files.put("msgb.dat", message(9, "03/01/96  10:00"));
    files.put("msgc.dat", message(-1, "100195  00:00"));
    files.put("msgd.dat", message(5, "03/04/96  09:30"));
    files.put("msgf.dat", message(3, "01/01/95  00:00"));
    files.put("msgg.dat", message(12, "03/03/96  18:00"));
    for (char letter : std::string("abcgf"))
        files.put(std::string("private") + letter + ".dat", std::string("own ") + letter);
    files.put("log.txt", earlierLog);
    for (const std::string &flag : busyFlags)
        files.put(flag, "");
}

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

std::string recordOf(const std::string &main, int area)
{
    return main.substr(static_cast<std::size_t>(area - 1) * areaSize, areaSize);
}

std::string valueOr(const Files &files, const std::string &name, const std::string &missing)
{
    const auto it = files.find(name);
    return it == files.end() ? missing : it->second;
}

// The night run to its end, and the areas it frees.
struct CleanNight : WholeRun {
    std::vector<int> freed;
};

CleanNight cleanNight()
{
    CleanNight night{wholeNight(putSweepDoor), {}};
    EXPECT_EQ(night.status, 0);
    for (int area = 1; area <= common::areaCount; ++area)
        if (recordOf(night.before.at("main.dat"), area) != recordOf(night.after.at("main.dat"), area))
            night.freed.push_back(area);
    return night;
}

const std::string missing = "(missing)";

// Every file as it was or as the complete night leaves it, and each area
// freed in the order its steps reach the disk. A base the night made and
// did not yet write may be left empty by a stop: an empty base holds no
// message, as a missing one does.
void expectWholeOrUntouched(const CleanNight &night, const Files &after, bool stopped)
{
    std::map<std::string, bool> names;
    for (const Files *files : {&night.before, &night.after, &after})
        for (const auto &entry : *files)
            names[entry.first] = true;

    for (const auto &[name, unused] : names) {
        // A removal's journal, which the next run acts on (the rerun below).
        if (name == "ksweep.jnl")
            continue;
        const std::string was = valueOr(night.before, name, missing);
        const std::string done = valueOr(night.after, name, missing);
        const std::string now = valueOr(after, name, missing);
        if (name == "log.txt") {
            ASSERT_EQ(now.substr(0, earlierLog.size()), earlierLog);
            // The lines added, in the order the night adds them, none torn.
            const auto added = linesOf(done.substr(earlierLog.size()));
            std::size_t next = 0;
            for (const std::string &line : linesOf(now.substr(earlierLog.size()))) {
                while (next < added.size() && added[next] != line)
                    ++next;
                EXPECT_LT(next, added.size()) << "log.txt line not of the night: " << line;
                ++next;
            }
        } else if (name == "main.dat") {
            ASSERT_EQ(now.size(), was.size());
            for (int area = 1; area <= common::areaCount; ++area) {
                const std::string record = recordOf(now, area);
                EXPECT_TRUE(record == recordOf(was, area) || record == recordOf(done, area))
                    << "main.dat area " << area;
            }
        } else {
            const bool emptyNew = stopped && was == missing && now.empty();
            EXPECT_TRUE(now == was || now == done || emptyNew)
                << name << " is neither as it was nor as the night leaves it";
        }
    }

    for (int area : night.freed) {
        const std::string base = common::messageBaseName(area);
        const std::string name = common::AreaRecord::decode(recordOf(night.before.at("main.dat"), area)).name.str();
        const bool freed = recordOf(valueOr(after, "main.dat", ""), area) == recordOf(night.after.at("main.dat"), area);
        const bool noticed = valueOr(after, base, missing) == night.after.at(base);
        const bool logged = valueOr(after, "log.txt", "").find(name + "  removed on ") != std::string::npos;
        const bool privateGone =
            !after.count(common::privateFileName(area)) && night.before.count(common::privateFileName(area));
        EXPECT_TRUE(!freed || noticed) << "area " << area << " freed without its notice";
        EXPECT_TRUE(!noticed || logged) << "area " << area << " noticed without its log line";
        EXPECT_TRUE(!privateGone || freed) << "area " << area << " lost its private file while in use";
    }
}

// What the night gives when operation k, the `nth` of its kind on `name`,
// fails; `exact` when the night then leaves what a complete one does.
struct Outcome {
    int status;
    bool exact;
    // Ran to "Done..." and swept the flags, whatever its status.
    bool ranToEnd = status == 0;
};

Outcome outcomeOfFailing(const std::vector<Operation> &operations, std::size_t k, int nth, const Files &before)
{
    // Plain names rather than a structured binding, which clang 14 cannot
    // capture in a lambda.
    const Op op = operations[k].first;
    const std::string &name = operations[k].second;
    // Whether the open or close at k belongs to a change of the file: a
    // write on it comes between its open and its close.
    auto writtenAround = [&] {
        std::size_t open = k;
        while (open > 0 && !(operations[open].first == Op::open && operations[open].second == name))
            --open;
        for (std::size_t i = open; i < operations.size(); ++i) {
            if (operations[i].second != name)
                continue;
            if (operations[i].first == Op::write)
                return true;
            if (operations[i].first == Op::close && i >= k)
                return false;
        }
        return false;
    };
    // A removal's plan opens the base after log.txt and before it makes
    // its journal.
    auto inRemovalPlan = [&] {
        for (std::size_t i = k; i-- > 0;) {
            if (operations[i].second == "ksweep.jnl")
                return false;
            if (operations[i].first == Op::open && operations[i].second == "log.txt")
                return true;
        }
        return false;
    };
    auto madeBefore = [&] {
        for (std::size_t i = 0; i < k; ++i)
            if (operations[i].first == Op::create && operations[i].second == name)
                return true;
        return false;
    };
    // Removals begin by opening log.txt; the loading never does.
    auto afterFirstRemovalBegan = [&] {
        for (std::size_t i = 0; i < k; ++i)
            if (operations[i].first == Op::open && operations[i].second == "log.txt")
                return true;
        return false;
    };
    switch (op) {
    case Op::remove:
        // A busy flag's deletion is never looked at. A journal that stays
        // would stand in the way of the next removal, and a private file
        // would go to the area's next owner: the journal stays for the next
        // night, which finishes the step.
        return name == "ksweep.jnl" || name.starts_with("private") ? Outcome{1, false} : Outcome{0, false};
    case Op::close:
        // A file only read loses nothing when its close fails.
        return writtenAround() ? Outcome{1, false} : Outcome{0, true};
    case Op::open:
        if (!before.count(name) && !madeBefore())
            return {0, true}; // missing anyway: the base is made as it would be
        if (!before.count(name))
            return {1, false}; // the new base opened again for its notice
        if (writtenAround() || (name.starts_with("msg") && inRemovalPlan()))
            return {1, false}; // log.txt, a base for its notice, main.dat for the area
        if (name == "main.dat" && afterFirstRemovalBegan())
            return {1, false}; // a removal reading its record as the disk holds it
        if (name == "main.dat")
            // No guard; then every area offline, a failure once the night is done.
            return nth == 0 ? Outcome{0, true} : Outcome{1, false, true};
        if (name == "user.dat")
            // No owner checks, a failure once the night is done; then lost mid-run.
            return nth == 0 ? Outcome{1, false, true} : Outcome{1, false};
        if (name == "maint.dat" || name == "main2.dat")
            return {1, false}; // there, yet neither opened nor created
        return {0, false};     // a base read by a rule: taken as holding no message
    default:
        // A size, read, write or flush of a file the night needs; a create
        // of a base that is then neither opened nor made.
        return {1, false};
    }
}

} // namespace

TEST(NightFaultSweep, FailedAtAnyOperationEveryFileIsWholeAndTheStatusIsTheNights)
{
    const CleanNight night = cleanNight();
    ASSERT_EQ(night.freed, (std::vector<int>{1, 2, 3, 5, 7}));
    // Both rules: area 2 by its age, the others by their idleness.
    ASSERT_NE(night.after.at("log.txt").find("Old Timers  removed on 03/05/96  Maximum Days Exceeded!"),
              std::string::npos);
    // Five removals, the owner checks and the sweep: a couple of hundred
    // operations, each failed in turn below.
    ASSERT_GT(night.operations.size(), 150u);

    std::map<Operation, int> earlier;
    for (std::size_t k = 0; k < night.operations.size(); ++k) {
        const auto &[op, name] = night.operations[k];
        const int nth = earlier[night.operations[k]]++;
        SCOPED_TRACE("operation " + std::to_string(k + 1) + " (" + std::to_string(static_cast<int>(op)) + " on " +
                     name + ", #" + std::to_string(nth + 1) + ") fails");
        TestHost t;
        putSweepDoor(t.files);
        t.files.failOn(op, name, nth, 1);
        const Outcome expected = outcomeOfFailing(night.operations, k, nth, night.before);
        EXPECT_EQ(runKsweep(t), expected.status);
        const Files after = t.files.contents();
        expectWholeOrUntouched(night, after, false);

        const bool done = t.console.transcript.find("Done...") != std::string::npos;
        EXPECT_EQ(done, expected.ranToEnd);
        for (const std::string &flag : busyFlags)
            EXPECT_EQ(after.count(flag) != 0, !expected.ranToEnd || (op == Op::remove && name == flag)) << flag;
        if (expected.exact) {
            EXPECT_EQ(after, night.after);
        }
        // A journal left is acted on by the next run (the stops below).
        if (op == Op::remove && name != "ksweep.jnl" && !name.starts_with("private")) {
            Files left = night.after;
            if (night.before.count(name))
                left[name] = night.before.at(name);
            EXPECT_EQ(after, left);
        }
    }
}

// A disk that fills up part-way through any write of the night.
TEST(NightFaultSweep, TornAtAnyWriteEveryFileIsWholeAndTheNightEndsWithOne)
{
    const CleanNight night = cleanNight();
    std::map<Operation, int> earlier;
    int writes = 0;
    for (const Operation &operation : night.operations) {
        const int nth = earlier[operation]++;
        if (operation.first != Op::write)
            continue;
        ++writes;
        for (std::size_t keep : {std::size_t{1}, std::size_t{26}}) {
            SCOPED_TRACE("write #" + std::to_string(nth + 1) + " on " + operation.second + " torn after " +
                         std::to_string(keep) + " bytes");
            TestHost t;
            putSweepDoor(t.files);
            t.files.failWritePartWay(operation.second, keep, nth, 1);
            EXPECT_EQ(runKsweep(t), 1);
            const Files after = t.files.contents();
            expectWholeOrUntouched(night, after, false);
            // A base is written once a night: the torn notice is wholly gone.
            const std::string &torn = operation.second;
            if (torn.starts_with("msg")) {
                EXPECT_EQ(valueOr(after, torn, missing), valueOr(night.before, torn, missing));
            }
        }
    }
    // The journal, the log line, the notice and main.dat of each freed area.
    EXPECT_EQ(writes, 20);
}

TEST(NightFaultSweep, StoppedAtAnyOperationEveryFileIsWhole)
{
    const CleanNight night = cleanNight();
    // The next night finishes or undoes what was left, and leaves what one
    // night that ran to its end leaves.
    sweepNightStops(putSweepDoor, night, [&](const Files &stopped) { expectWholeOrUntouched(night, stopped, true); });
}
