// A whole KSWEEP20 run in-process over a door directory made from the fuzz
// input (door_input.h): it ends with status 0 or 1 by way of endProgram,
// never by another exception; main.dat keeps its size and changes only in
// the records of freed areas; log.txt only grows at its end; a message
// base changes only in the one record where a notice goes; no file
// appears but those a run creates. A night runs with --report --json,
// after a dry run of it (--dry-run --json) on a copy of the door, which
// changes nothing; without a fault, in a door with a main.dat, both end
// alike, say the same on standard error (but for the tense of a
// recovery's), and their documents differ in "dryRun" and that warning
// alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/program_end.h"
#include "common/records.h"
#include "ksweep/ksweep_program.h"
#include "ksweep/maintenance_run.h"
#include "platform/letter_case.h"
#include "tests/fuzz/door_input.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool createdByARun(const std::string &name)
{
    if (name == "log.txt" || name == "maint.dat" || name == "main2.dat")
        return true;
    return name.size() == 8 && name.compare(0, 3, "msg") == 0 && name[3] >= 'a' && name[3] <= 'p' &&
           name.compare(4, 4, ".dat") == 0;
}

constexpr std::size_t messageSize = common::MessageRecord::size;

// Where postAreaNotice puts its record in a base of these bytes.
std::size_t noticePlace(const std::string &base)
{
    const std::size_t count = base.size() / messageSize;
    if (count == 1 && common::MessageRecord::decode(base).number == -1)
        return 0;
    return count;
}

void checkBase(const std::string &before, const std::string &after)
{
    if (after == before)
        return;
    const std::size_t at = noticePlace(before) * messageSize;
    require(after.size() == std::max(before.size(), at + messageSize));
    require(after.compare(0, at, before, 0, at) == 0);
    if (after.size() > at + messageSize)
        require(after.compare(at + messageSize, std::string::npos, before, at + messageSize) == 0);
}

void checkAreas(const std::string &before, const std::string &after)
{
    require(after.size() == before.size());
    for (std::size_t at = 0; at + common::AreaRecord::size <= before.size(); at += common::AreaRecord::size) {
        if (after.compare(at, common::AreaRecord::size, before, at, common::AreaRecord::size) == 0)
            continue;
        const auto freed = common::AreaRecord::decode(std::string_view(after).substr(at, common::AreaRecord::size));
        require(freed.owner == "none" && freed.name == "Abandoned!");
    }
}

// Every name's bytes, or its kind for an entry that is no file.
std::map<std::string, std::string> everything(const testing_doubles::MemoryDirectory &files)
{
    std::map<std::string, std::string> out;
    for (const std::string &name : files.names())
        out[name] = files.get(name).value_or("(" + std::to_string(static_cast<int>(*files.kindOf(name))) + ")");
    return out;
}

// The recovery's warning tells what the dry run would do and what the night
// did; every other line is the same.
std::vector<std::string> apartFromRecovery(std::vector<std::string> lines)
{
    std::erase_if(lines, [](const std::string &line) { return line.find("a stopped run") != std::string::npos; });
    return lines;
}

// A --json document, which is ASCII alone, with what a dry run and the
// night it previews tell differently taken out: "dryRun", and the tense of
// a recovery's warning.
nlohmann::ordered_json comparable(const std::string &document, bool dryRun)
{
    for (const char c : document)
        require(c == '\n' || (c >= ' ' && c <= '~'));
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(document);
    require(parsed["dryRun"] == dryRun);
    parsed.erase("dryRun");
    parsed["warnings"] = apartFromRecovery(parsed["warnings"].get<std::vector<std::string>>());
    return parsed;
}

struct Run {
    int status = 0;
    std::string document;
    std::vector<std::string> errors;
};

Run dryRun(const std::uint8_t *data, std::size_t size)
{
    testing_doubles::TestHost t;
    fuzz::layOut(data, size, t);
    const auto before = everything(t.files);
    const std::vector<std::string> arguments = {"--dry-run", "--json"};
    Run run{ksweep::runKsweepProgram(t.host, arguments, "1"), t.console.transcript, t.console.errors};
    require(run.status == 0 || run.status == 1);
    require(everything(t.files) == before);
    require(!t.lock.holding);
    require(t.signals.depth == 0);
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    testing_doubles::TestHost t;
    const fuzz::DoorInput door = fuzz::layOut(data, size, t);
    const bool night = door.argument.empty();
    const Run preview = night ? dryRun(data, size) : Run{};
    const auto namesBefore = t.files.names();
    const std::set<std::string> before(namesBefore.begin(), namesBefore.end());
    std::map<std::string, std::string> filesBefore;
    for (const std::string &name : namesBefore)
        if (const auto bytes = t.files.get(name))
            filesBefore[name] = *bytes;

    // Where there is no main.dat the reported night leaves the directory
    // alone, while the dry run previews the night at the prompt, which
    // creates the settings files: the two are alike only in a door.
    const bool hasMainDat = std::any_of(namesBefore.begin(), namesBefore.end(),
                                        [](const std::string &name) { return platform::lowered(name) == "main.dat"; });
    int status = 0;
    if (night) {
        const std::vector<std::string> arguments = {"--report", "--json"};
        status = ksweep::runKsweepProgram(t.host, arguments, "1");
        if (!door.faulted && hasMainDat) {
            require(status == preview.status);
            require(apartFromRecovery(t.console.errors) == apartFromRecovery(preview.errors));
            require(t.console.errors.size() == preview.errors.size());
            require(comparable(t.console.transcript, false) == comparable(preview.document, true));
        }
    } else {
        common::ProgramMessages messages{"KSWEEP20", {}};
        ksweep::MaintenanceRun run(t.host, messages);
        status = common::runProgram(t.host, messages, [&] { run.runMaintenance(door.argument); });
    }
    require(status == 0 || status == 1);
    require(!t.lock.holding);
    require(t.signals.depth == 0);

    // A file the night makes takes the letter case of the door's others.
    for (const std::string &name : t.files.names())
        require(before.count(name) != 0 || createdByARun(platform::lowered(name)));
    for (const auto &[name, old] : filesBefore) {
        const auto now = t.files.get(name);
        if (!now)
            continue; // removed: a private file or a busy flag
        const std::string lower = platform::lowered(name);
        if (lower == "main.dat")
            checkAreas(old, *now);
        else if (lower == "log.txt")
            require(now->compare(0, old.size(), old) == 0);
        else if (createdByARun(lower) && lower != "maint.dat" && lower != "main2.dat")
            checkBase(old, *now);
        else if (lower != "maint.dat") // /C saves it
            require(*now == old);
    }
    return 0;
}
