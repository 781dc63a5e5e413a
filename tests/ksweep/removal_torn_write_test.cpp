// A power cut while a removal writes leaves each range it was writing
// sector by sector: some 512-byte sectors new, some old, zeros past the old
// end, the size grown or not. Every such state is the removal's own, so the
// next night undoes it (or finishes it once main.dat's record is whole) and
// then leaves what one whole night leaves, even when it is itself stopped
// part-way and run again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/area_names.h"
#include "ksweep/removal_journal.h"
#include "ksweep/removal_recovery.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;

namespace {

constexpr std::size_t sector = 512;

// Area h: a base that is only its placeholder and a stray tail past it, no
// log.txt yet; main.dat's record of h (bytes 462 to 527) crosses a sector.
void putAreaHDoor(MemoryDirectory &files)
{
    Door door;
    door.area(8, "Night Owl", "Chat Corner", 0, "010196");
    door.user("Night Owl", "010196");
    door.writeTo(files);
    // Bytes past the owner's name that the door left unzeroed: an undo puts
    // them back as they were.
    std::string main = *files.get("main.dat");
    main.replace(7 * common::AreaRecord::size + 12, 3, "JJJ");
    files.put("main.dat", main);
    files.put("msgh.dat", message(-1, "010196") + std::string(100, 'T'));
    files.put("privateh.dat", "own h");
}

// Area p: a base of one message and a stray tail the notice covers, a
// log.txt whose next line crosses a sector; main.dat's record of p (990 to
// 1055) crosses one too.
void putAreaPDoor(MemoryDirectory &files)
{
    Door door;
    door.area(16, "Night Owl", "Chat Corner", 41, "010196");
    door.user("Night Owl", "010196");
    door.writeTo(files);
    files.put("msgp.dat", message(41, "01/20/96  22:15") + std::string(100, 'T'));
    files.put("privatep.dat", "own p");
    files.put("log.txt", std::string(488, '=') + "\r\n");
}

struct TornDoor {
    const char *name;
    std::function<void(MemoryDirectory &)> put;
    int area;
};

const TornDoor doors[] = {{"area h", putAreaHDoor, 8}, {"area p", putAreaPDoor, 16}};

// One file a removal writes: its name, and the range [at, end) it writes.
struct Range {
    std::string name;
    std::size_t at;
    std::size_t end;
};

// `old` and `now` mixed by sector over `range`: sector s (counted from the
// range's first) new when bit s of `mask` is set, old otherwise, a zero
// where the old file did not reach; `grown` keeps the new size, else the
// file ends where its last new sector does.
std::string torn(const std::optional<std::string> &old, const std::string &now, const Range &range, unsigned mask,
                 bool grown)
{
    const std::string was = old.value_or("");
    std::string bytes = was;
    bytes.resize(now.size(), '\0');
    std::size_t reach = was.size();
    for (std::size_t s = range.at / sector, bit = 0; s * sector < range.end; ++s, ++bit) {
        if (!(mask & (1u << bit)))
            continue;
        const std::size_t from = std::max(s * sector, range.at);
        const std::size_t to = std::min((s + 1) * sector, now.size());
        std::copy(now.begin() + static_cast<std::ptrdiff_t>(from), now.begin() + static_cast<std::ptrdiff_t>(to),
                  bytes.begin() + static_cast<std::ptrdiff_t>(from));
        reach = std::max(reach, to);
    }
    if (!grown)
        bytes.resize(reach);
    return bytes;
}

unsigned sectorsOf(const Range &range)
{
    return static_cast<unsigned>((range.end - 1) / sector - range.at / sector + 1);
}

struct TornState {
    std::string what;
    Files files;
};

// Every torn state of each range in turn, the ranges before it whole and
// those after it as they were.
std::vector<TornState> tornStates(const TornDoor &door, const Files &before, const Files &stopped)
{
    std::string problem;
    const auto journal = ksweep::RemovalJournal::decode(stopped.at("ksweep.jnl"), problem);
    if (!journal) {
        ADD_FAILURE() << "the removal's own journal is refused: " << problem;
        return {};
    }
    const std::size_t logAt = static_cast<std::size_t>(std::max<std::int64_t>(journal->logSizeBefore, 0));
    const std::size_t noticeAt = static_cast<std::size_t>(journal->noticeAt);
    const std::size_t recordAt = static_cast<std::size_t>(door.area - 1) * common::AreaRecord::size;
    const Range ranges[] = {
        {"log.txt", logAt, logAt + journal->logLine.size()},
        {common::messageBaseName(door.area), noticeAt, noticeAt + journal->notice.size()},
        {"main.dat", recordAt, recordAt + common::AreaRecord::size},
    };
    auto oldOf = [&](const std::string &name) {
        const auto found = before.find(name);
        return found == before.end() ? std::nullopt : std::optional(found->second);
    };

    std::vector<TornState> states;
    for (std::size_t r = 0; r < std::size(ranges); ++r) {
        Files files = stopped;
        for (std::size_t later = r + 1; later < std::size(ranges); ++later) {
            if (const auto old = oldOf(ranges[later].name))
                files[ranges[later].name] = *old;
            else
                files.erase(ranges[later].name);
        }
        const Range &range = ranges[r];
        for (unsigned mask = 0; mask < (1u << sectorsOf(range)); ++mask)
            for (bool grown : {true, false}) {
                files[range.name] = torn(oldOf(range.name), stopped.at(range.name), range, mask, grown);
                states.push_back({range.name + ", sectors " + std::to_string(mask) + (grown ? ", grown" : ""), files});
            }
    }
    return states;
}

} // namespace

TEST(RemovalTornWrite, EverySectorTornStateIsUndoneAndTheNextNightFreesWhatAWholeNightFrees)
{
    for (const TornDoor &door : doors) {
        const WholeRun whole = wholeNight(door.put);
        ASSERT_EQ(whole.status, 0);
        const Files &before = whole.before;
        const Files &after = whole.after;

        TestHost stopped;
        door.put(stopped.files);
        stopNightBefore(stopped, Op::remove, common::privateFileName(door.area));
        const Files written = stopped.files.contents();

        const std::vector<TornState> states = tornStates(door, before, written);
        EXPECT_GE(states.size(), 28u);
        for (const TornState &state : states) {
            SCOPED_TRACE(std::string(door.name) + ": " + state.what);
            // The recovery alone: undone, the door is as it was; finished
            // (main.dat's record whole), as the removal leaves it.
            TestHost recovered;
            putFiles(recovered.files, state.files);
            common::ProgramMessages messages{"KSWEEP20", {}};
            ksweep::Recovery recovery;
            EXPECT_EQ(common::runProgram(recovered.host, messages,
                                         [&] { recovery = ksweep::recoverRemoval(recovered.host); }),
                      0);
            Files finished = written;
            finished.erase("ksweep.jnl");
            finished.erase(common::privateFileName(door.area));
            EXPECT_EQ(recovered.files.contents(),
                      recovery.outcome == ksweep::RemovalOutcome::finish ? finished : before);
            EXPECT_EQ(recovery.outcome == ksweep::RemovalOutcome::finish,
                      state.files.at("main.dat") == written.at("main.dat"));

            const auto putState = [&](MemoryDirectory &files) { putFiles(files, state.files); };
            const WholeRun recovering = wholeNight(putState);
            EXPECT_EQ(recovering.status, 0);
            EXPECT_EQ(recovering.after, after);

            // The recovering night itself stopped at each of its operations,
            // a power loss or not, then run again.
            sweepNightStops(putState, recovering);
        }
    }
}
