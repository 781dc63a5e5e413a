/*
 * Builds a JSON picture of a door directory from files opened read-only. dumpDoor takes the door's
 * layout from main.dat and stops early when that file cannot be shown; otherwise dates, settings,
 * the user count and a summary of each area's message base follow. The helpers share the `door`
 * object, adding to its `problems`, `notes` and `layouts` as they go, so the comparison of layouts
 * has to come last. Apart from that, dumpNamed sends a single file to a sink, and doorLayoutIn
 * finds just the layout of main.dat.
 */
#include "ksdump/door_dump.h"

#include <limits>
#include <string>

#include "common/area_names.h"
#include "common/record_io.h"
#include "common/record_layouts.h"
#include "ksdump/file_layout.h"
#include "ksdump/journal_summary.h"
#include "ksdump/record_blocks.h"
#include "ksdump/record_json.h"
#include "platform/cp437.h"
#include "platform/posix_read_only.h"

namespace ksdump {

namespace {

void noteProblem(Json &door, const Json &dump)
{
    if (dump.contains("problem") && !dump["problem"].is_null())
        door["problems"].push_back({{"file", dump["file"]}, {"problem", dump["problem"]}});
}

// main.dat, main2.dat or maint.dat as the night reads it: no more than
// the sixteen records it needs (eight of a previous main.dat), however
// large the file. Missing is no problem, only a note the caller may add.
struct SmallFile {
    bool missing = false;
    Json dump;
    // False for a missing file as well, whose dump stays null. Test it before indexing into the
    // dump.
    bool shown() const { return dump.contains("layout"); }
};

// A main.dat of another count than its layout's is damaged and not read
// at all: the night refuses it. The sentence that says so, or nothing.
std::optional<std::string> wrongCount(platform::File &file, const FileKind &kind)
{
    // Kinds are told apart by the address of their file description, so this must stay a pointer
    // to the same object and not to a copy.
    if (kind.file != &areaDirectory)
        return std::nullopt;
    const std::int64_t bytes = file.size();
    const auto layout = bytes < 0 ? std::nullopt : layoutOf(file, bytes, kind, std::nullopt);
    if (!layout)
        return std::nullopt; // dumpFile says why
    const std::size_t size = kind.file->shape(*layout).size;
    // Whole records only: in the 66-byte layout, 1000 bytes count as 15, with 10 left over.
    const auto count = countNote(kind, *layout, bytes / static_cast<std::int64_t>(size));
    if (!count)
        return std::nullopt;
    // A cut end is mentioned only beside a wrong count. When countNote has nothing to say, the
    // file is not refused here, and dumpFile gets to read it.
    Problems problems;
    if (auto cut = cutNote(bytes, size))
        problems.add(std::move(*cut));
    problems.add(*count);
    // get throws unless json() gives a string; the list holds at least the count sentence by now.
    return problems.json().get<std::string>();
}

// A missing file returns at once with a null dump and nothing noted, leaving the caller to decide
// what that means. A file that cannot be read, or has the wrong count, gets a dump holding the
// reason, which is also copied to the door's problems.
SmallFile readSmall(Json &door, const std::string &folder, const std::string &name, std::optional<Layout> layout,
                    const platform::YearWindow &years)
{
    KeptDump kept;
    SmallFile file;
    const FileKind kind = *kindOf(name);
    auto opened = platform::openReadOnly(folder, name);
    if (!opened.file) {
        // This exact text is what separates a missing file from an unreadable one; if openReadOnly
        // worded it otherwise, every missing file would be listed as a problem.
        file.missing = opened.error == "not found";
        if (file.missing)
            return file;
        kept.unreadable(name, opened.error);
    } else if (const auto wrong = wrongCount(*opened.file, kind)) {
        kept.unreadable(opened.foundName, *wrong);
    } else {
        // The limit is the 2.0 count even for a file in the previous layout; a main.dat has
        // already had its count checked against its own layout by wrongCount.
        dumpFile(*opened.file, opened.foundName, kind, layout, kept, expectedRecords(kind, Layout::current), years);
    }
    file.dump = std::move(kept.dump);
    noteProblem(door, file.dump);
    if (file.shown())
        door["layouts"][file.dump["file"].get<std::string>()] = file.dump["layout"];
    return file;
}

// What the night reads of a file: opened read-only, with its size and the
// layout its size or bytes give. Empty when missing; `problem` says why
// not when it cannot be read.
struct OpenFile {
    platform::ReadOnlyOpen opened;
    std::int64_t bytes = 0;
    Layout layout = Layout::current;
    // Empty when the file can be read. While it is set, `layout` is just its default and says
    // nothing about the file.
    std::string problem;
};

std::optional<OpenFile> openDoorFile(const std::string &folder, const std::string &name, std::optional<Layout> door)
{
    OpenFile file;
    file.opened = platform::openReadOnly(folder, name);
    if (!file.opened.file) {
        if (file.opened.error == "not found")
            return std::nullopt;
        file.problem = file.opened.error;
        return file;
    }
    file.bytes = file.opened.file->size();
    // Nothing here can mean a size that failed or bytes that could not be read; the sign of
    // `bytes` tells the two apart below.
    const auto layout = file.bytes < 0 ? std::nullopt : layoutOf(*file.opened.file, file.bytes, *kindOf(name), door);
    if (!layout)
        file.problem = file.bytes < 0 ? "its size cannot be taken" : "read error";
    else
        file.layout = *layout;
    return file;
}

std::string shownName(const OpenFile &file, const std::string &name)
{
    return file.opened.foundName.empty() ? name : file.opened.foundName;
}

// user.dat: its records counted, their texts checked, in one pass.
std::optional<std::int64_t> countUsers(Json &door, const std::string &folder, std::optional<Layout> doorLayout)
{
    const auto file = openDoorFile(folder, "user.dat", doorLayout);
    if (!file) {
        // The count is left out, not given as 0, so that a missing user.dat does not look like an
        // empty one.
        door["notes"].push_back("user.dat is missing: no area is measured against its owner's calls");
        return std::nullopt;
    }
    const std::string name = shownName(*file, "user.dat");
    if (!file->problem.empty()) {
        door["problems"].push_back({{"file", name}, {"problem", file->problem}});
        return std::nullopt;
    }
    door["layouts"][name] = layoutName(file->layout);
    const RecordJson users(userFile, file->layout);
    Problems problems;
    forEachRecord(*file->opened.file, file->bytes, users.recordSize(), problems,
                  [&](std::int64_t r, std::string_view bytes) {
                      if (auto what = users.damage(bytes))
                          problems.damagedRecord(r, *what);
                  });
    if (problems.any())
        door["problems"].push_back({{"file", name}, {"problem", problems.json()}});
    // Damaged records still count, and a cut one at the end does not: 1000 bytes of 105-byte
    // records give 9.
    return file->bytes / static_cast<std::int64_t>(users.recordSize());
}

// A message base as the night reads it: its record count, its first record
// (the placeholder of an empty base) and its last (the latest message).
Json baseSummary(Json &door, const std::string &folder, int area, std::optional<Layout> doorLayout,
                 const platform::YearWindow &years)
{
    const std::string asked = common::messageBaseName(area);
    const auto file = openDoorFile(folder, asked, doorLayout);
    // A missing base is no problem: the area's `base` is simply null.
    if (!file)
        return nullptr;
    const std::string name = shownName(*file, asked);
    Problems problems;
    // Stays null when the base cannot be read; the reason then goes to the door's problems under
    // the base's name.
    Json summary = nullptr;
    if (file->problem.empty()) {
        door["layouts"][name] = layoutName(file->layout);
        const RecordJson messages(messageBase, file->layout);
        const auto size = static_cast<std::int64_t>(messages.recordSize());
        const std::int64_t count = file->bytes / size;
        const common::MessageLayout &fields =
            file->layout == Layout::current ? common::messageLayout : common::previousMessageLayout;
        std::string first, last;
        platform::File &base = *file->opened.file;
        // Two reads do for a base of any size. False from readRecord means an I/O error, not an
        // empty record. With no records both strings stay empty, and each use of them below first
        // makes sure that there is a record.
        if (count > 0 && (!common::readRecord(base, 0, fields.size, first) ||
                          !common::readRecord(base, count - 1, fields.size, last))) {
            problems.add("read error");
        } else {
            if (count > 0)
                if (auto what = messages.damage(first))
                    problems.damagedRecord(0, *what);
            // In a base of one record, first and last are the same, so its damage is noted once.
            if (count > 1)
                if (auto what = messages.damage(last))
                    problems.damagedRecord(count - 1, *what);
            if (auto cut = cutNote(file->bytes, messages.recordSize()))
                problems.add(std::move(*cut));
            // The number -1 (bytes FF FF) marks an empty base only in a lone record. The count is
            // tested first because `first` has no bytes to look at when there are no records.
            const bool placeholder = count == 1 && common::int16At(first.data(), fields.number) == -1;
            const bool empty = count == 0 || placeholder;
            summary = {{"file", name}, {"layout", layoutName(file->layout)}, {"records", count}, {"emptyBase", empty}};
            summary["lastStamp"] = nullptr;
            summary["lastStampIso"] = nullptr;
            if (!empty) {
                std::string stamp;
                // JSON text has to be UTF-8, so the stored CP437 bytes are converted; the ISO form
                // is worked out from the stored bytes themselves.
                platform::appendCp437AsUtf8(stamp, common::textAt(last.data(), fields.stamp));
                summary["lastStamp"] = std::move(stamp);
                summary["lastStampIso"] = stampIsoJson(common::textAt(last.data(), fields.stamp), years);
            }
            if (placeholder) {
                // The placeholder's stamp gets a key of its own because it belongs to no message;
                // `lastStamp` stays null.
                summary["placeholder"] = quietSinceText(common::textAt(first.data(), fields.stamp));
            }
        }
    } else {
        problems.add(file->problem);
    }
    if (problems.any())
        door["problems"].push_back({{"file", name}, {"problem", problems.json()}});
    return summary;
}

// Notes on a door whose files are not all in one layout.
void noteMixedLayouts(Json &door, Layout doorLayout)
{
    bool other = false;
    for (const auto &[file, layout] : door["layouts"].items())
        other = other || layout != layoutName(doorLayout);
    if (!other)
        return;
    // The door's layout is that of main.dat, so here main.dat is still in the previous layout
    // while another file is already in the 2.0 one; the other branch is the reverse.
    if (doorLayout == Layout::previous)
        door["notes"].push_back("files in both layouts: an upgrade was stopped part-way; running KSLIFT20 again "
                                "finishes it");
    else
        door["notes"].push_back("files in the previous layout in a 2.0 door: KSWEEP20 reads them as 2.0 records");
}

} // namespace

// False means that the file is not there and the sink was told nothing. A file that is there but
// cannot be opened is reported to the sink and gives true. `name` must be one that kindOf knows,
// since its result is dereferenced unchecked.
bool dumpNamed(const std::string &folder, const std::string &name, std::optional<Layout> doorLayout, DumpSink &sink,
               const platform::YearWindow &years)
{
    auto opened = platform::openReadOnly(folder, name);
    if (!opened.file) {
        if (opened.error == "not found")
            return false;
        sink.unreadable(name, opened.error);
        return true;
    }
    // The largest 64-bit number as the limit means every record is wanted, unlike the short reads
    // of readSmall.
    dumpFile(*opened.file, opened.foundName, *kindOf(name), doorLayout, sink, std::numeric_limits<std::int64_t>::max(),
             years);
    return true;
}

// A main.dat that is missing, cannot be opened or has no size to be taken gives nothing. The
// record count is not checked, so a main.dat that dumpDoor refuses for its count still gives a
// layout here.
std::optional<Layout> doorLayoutIn(const std::string &folder)
{
    auto opened = platform::openReadOnly(folder, "main.dat");
    if (!opened.file)
        return std::nullopt;
    const std::int64_t bytes = opened.file->size();
    if (bytes < 0)
        return std::nullopt;
    return layoutOf(*opened.file, bytes, *kindOf("main.dat"), std::nullopt);
}

Json dumpDoor(const std::string &folder, const std::string &shownPath, const platform::YearWindow &years)
{
    // Every key is present from the start, so the result has the same shape when the function
    // returns early.
    Json door = {{"directory", shownPath}, {"layout", nullptr},      {"layouts", Json::object()},
                 {"areas", Json::array()}, {"settings", nullptr},    {"users", nullptr},
                 {"journal", nullptr},     {"notes", Json::array()}, {"problems", Json::array()}};
    // Taken before main.dat is looked at, so that a door without a usable main.dat still shows its
    // journal.
    door["journal"] = journalSummary(folder);

    const SmallFile areas = readSmall(door, folder, "main.dat", std::nullopt, years);
    if (!areas.shown()) {
        // readSmall notes an unreadable file itself but keeps silent on a missing one, so that
        // problem is added here.
        if (areas.missing) {
            door["problems"].push_back({{"file", "main.dat"}, {"problem", "not found"}});
            door["notes"].push_back("no main.dat here: this is not a door directory, or the door has no areas yet");
        }
        return door;
    }
    const Layout layout = areas.dump["layout"] == "2.0" ? Layout::current : Layout::previous;
    door["layout"] = areas.dump["layout"];

    // In a previous door both stay unread, so shown() is false and each area row keeps its null
    // dates and `protected` false.
    SmallFile dates, settings;
    if (layout == Layout::current) {
        dates = readSmall(door, folder, "main2.dat", layout, years);
        if (dates.missing)
            door["notes"].push_back("main2.dat is missing: the next run of KSWEEP20 dates every area to that day");
        settings = readSmall(door, folder, "maint.dat", layout, years);
        if (settings.shown()) {
            const Json &s = settings.dump["settings"];
            door["settings"] = {{"source", settings.dump["file"]},
                                {"inactiveDays", s["inactiveDays"]},
                                {"maxDays", s["maxDays"]},
                                {"protected", s["protected"]}};
        } else if (settings.missing) {
            // The same limits as the defaults of MaintSettings. A maint.dat that is there but
            // cannot be read takes neither branch: `settings` stays null and readSmall has noted
            // why.
            door["settings"] = {{"source", "defaults: maint.dat is missing and the next run writes them"},
                                {"inactiveDays", 30},
                                {"maxDays", 0},
                                {"protected", Json::array()}};
        }
    } else {
        door["notes"].push_back("previous layout: run KSLIFT20 first; it deletes maint.dat and main2.dat, so set the "
                                "limits and protection with KSWEEP20 /C before the first night");
    }

    if (const auto users = countUsers(door, folder, layout))
        door["users"] = *users;

    for (const Json &area : areas.dump["areas"]) {
        if (area["area"].is_null())
            continue;
        // The index is the record's own number, not the place in this loop, so skipped slots do
        // not shift the dates, flags and bases matched by it. Records count from 0 and areas from
        // 1: record 2 is area 3.
        const std::size_t index = area["record"];
        Json row = {{"area", area["area"]},
                    {"name", area["name"]},
                    {"owner", area["owner"]},
                    {"msgCounter", area["msgCounter"]},
                    {"sentinel", area["sentinel"]},
                    {"created", nullptr},
                    {"createdIso", nullptr},
                    {"protected", false},
                    {"base", nullptr}};
        // A main2.dat may hold fewer dates than there are areas: with ten of them, area 11 (index
        // 10) keeps its nulls.
        if (dates.shown() && index < dates.dump["dates"].size()) {
            row["created"] = dates.dump["dates"][index]["created"];
            row["createdIso"] = dates.dump["dates"][index]["createdIso"];
        }
        // Any nonzero flag protects, not just 1.
        if (settings.shown() && index < settings.dump["settings"]["exempt"].size())
            row["protected"] = settings.dump["settings"]["exempt"][index] != 0;
        row["base"] = baseSummary(door, folder, static_cast<int>(index) + 1, layout, years);
        door["areas"].push_back(std::move(row));
    }
    // Has to follow the loop, since each baseSummary may add a file to `layouts`.
    noteMixedLayouts(door, layout);
    return door;
}

} // namespace ksdump
