// The recovery of a removal, in-process, over a real door that a night
// stopped part-way left with its journal, the journal taken from the fuzz
// input:
//
//   byte 0   the door (bit 2: no log.txt and no base yet) and where its
//            night stopped (bits 0-1: before its log line, its notice,
//            main.dat's record, or the private file's deletion)
//   byte 1   0: the rest is the whole journal; else the rest is edits of
//            the real journal, each a 16-bit little-endian offset and a
//            byte to xor there, its checksum then recomputed
//
// The recovery ends with status 0 or 1. With 1 the door is byte for byte
// as it was, the journal included; with 0 the journal is one the reader
// takes, and every byte that changed was the removal's own by that
// journal and is now the journal's byte before (or cut off at the size
// before, or the file the removal made removed), and the private file is
// gone only where main.dat's record is the journal's after.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "common/area_names.h"
#include "common/program_end.h"
#include "common/records.h"
#include "ksweep/removal_journal.h"
#include "ksweep/removal_recovery.h"
#include "tests/ksweep/night_door.h"

namespace {

using Files = std::map<std::string, std::string>;
using testing_doubles::Op;
using testing_doubles::TestHost;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void putDoor(testing_doubles::MemoryDirectory &files, bool fresh)
{
    night_door::putChatCornerDoor(files);
    if (fresh) {
        files.erase("msga.dat");
        files.erase("log.txt");
    } else {
        files.put("msga.dat", night_door::message(41, "01/20/96  22:15") + std::string(10, 'T'));
    }
}

struct Stopped {
    Files door; // with its journal
};

const Stopped &stoppedDoor(unsigned which)
{
    static std::map<unsigned, Stopped> made;
    if (const auto found = made.find(which); found != made.end())
        return found->second;
    const std::pair<Op, const char *> stops[] = {
        {Op::write, "log.txt"}, {Op::write, "msga.dat"}, {Op::write, "main.dat"}, {Op::remove, "privatea.dat"}};
    const Op op = stops[which & 3].first;
    const std::string name = stops[which & 3].second;
    TestHost t;
    putDoor(t.files, (which & 4) != 0);
    t.files.beforeOperation = [&, op, name](Op now, const std::string &on) {
        if (now == op && on == name && t.files.has("ksweep.jnl"))
            throw testing_doubles::Stopped{};
    };
    try {
        night_door::runKsweep(t);
    } catch (const testing_doubles::Stopped &) {
    }
    require(t.files.has("ksweep.jnl"));
    return made[which] = Stopped{t.files.contents()};
}

// One range of the removal by `journal`, as the recovery must treat it.
struct Range {
    std::int64_t sizeBefore;
    std::int64_t at;
    std::string_view before;
    std::string_view after;
};

bool ownByte(const Range &range, std::int64_t place, char byte)
{
    const std::int64_t i = place - range.at;
    if (i < 0 || i >= static_cast<std::int64_t>(range.after.size()))
        return false;
    const auto k = static_cast<std::size_t>(i);
    return byte == range.after[k] || (place < range.sizeBefore && k < range.before.size() && byte == range.before[k]) ||
           (place >= std::max<std::int64_t>(range.sizeBefore, 0) && byte == '\0');
}

// `now` differs from `was` only in bytes that were the removal's own and
// are now as before it, or cut off at the size before.
void checkTakenBack(const std::optional<std::string> &was, const std::optional<std::string> &now, const Range &range,
                    bool inPlace)
{
    if (was == now)
        return;
    require(was.has_value());
    if (!now) {
        // Removed: the removal made it, and every byte of it was its own.
        require(range.sizeBefore < 0);
        for (std::size_t p = 0; p < was->size(); ++p)
            require(ownByte(range, static_cast<std::int64_t>(p), (*was)[p]));
        return;
    }
    if (inPlace)
        require(now->size() == was->size());
    else
        require(static_cast<std::int64_t>(now->size()) == range.sizeBefore);
    for (std::size_t p = 0; p < std::max(was->size(), now->size()); ++p) {
        const auto place = static_cast<std::int64_t>(p);
        if (p < was->size() && p < now->size() && (*was)[p] == (*now)[p])
            continue;
        if (p < was->size())
            require(ownByte(range, place, (*was)[p]));
        if (p < now->size()) {
            const std::int64_t i = place - range.at;
            require(i >= 0 && i < static_cast<std::int64_t>(range.before.size()) &&
                    (*now)[p] == range.before[static_cast<std::size_t>(i)]);
        }
    }
}

std::optional<std::string> valueOf(const Files &files, const std::string &name)
{
    const auto found = files.find(name);
    return found == files.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const Stopped &stopped = stoppedDoor(data[0] & 7);
    const std::string real = stopped.door.at("ksweep.jnl");
    std::string journalBytes;
    if (data[1] == 0) {
        journalBytes.assign(reinterpret_cast<const char *>(data + 2), size - 2);
    } else {
        journalBytes = real;
        for (std::size_t at = 2; at + 3 <= size; at += 3) {
            const std::size_t offset = (data[at] | (data[at + 1] << 8)) % journalBytes.size();
            journalBytes[offset] = static_cast<char>(journalBytes[offset] ^ data[at + 2]);
        }
        journalBytes = night_door::withChecksum(journalBytes);
    }

    TestHost t;
    for (const auto &[name, bytes] : stopped.door)
        t.files.put(name, bytes);
    t.files.put("ksweep.jnl", journalBytes);
    const Files before = t.files.contents();
    common::ProgramMessages messages{"KSWEEP20", {}};
    const int status = common::runProgram(t.host, messages, [&] { ksweep::recoverRemoval(t.host); });
    const Files after = t.files.contents();
    require(status == 0 || status == 1);
    if (status == 1) {
        require(after == before);
        return 0;
    }

    std::string problem;
    const auto journal = ksweep::RemovalJournal::decode(journalBytes, problem);
    require(journal.has_value() && journalBytes.size() <= ksweep::journalSizeLimit);
    require(!after.count("ksweep.jnl"));
    const std::string base = common::messageBaseName(journal->area);
    const std::int64_t recordAt =
        static_cast<std::int64_t>(journal->area - 1) * static_cast<std::int64_t>(common::AreaRecord::size);
    checkTakenBack(valueOf(before, "log.txt"), valueOf(after, "log.txt"),
                   {journal->logSizeBefore, std::max<std::int64_t>(journal->logSizeBefore, 0), "", journal->logLine},
                   false);
    checkTakenBack(valueOf(before, base), valueOf(after, base),
                   {journal->baseSizeBefore, journal->noticeAt, journal->covered, journal->notice}, false);
    checkTakenBack(valueOf(before, "main.dat"), valueOf(after, "main.dat"),
                   {recordAt + static_cast<std::int64_t>(common::AreaRecord::size), recordAt, journal->areaBefore,
                    journal->areaAfter},
                   true);
    const std::string privateName = common::privateFileName(journal->area);
    if (before.count(privateName) && !after.count(privateName))
        require(before.at("main.dat")
                    .compare(static_cast<std::size_t>(recordAt), common::AreaRecord::size, journal->areaAfter) == 0);
    for (const auto &[name, bytes] : before)
        if (name != "ksweep.jnl" && name != "log.txt" && name != base && name != "main.dat" && name != privateName)
            require(valueOf(after, name) == bytes);
    for (const auto &[name, bytes] : after)
        require(before.count(name));
    return 0;
}
