/*
 * Reads one door file and hands it to a DumpSink part by part. dumpFile settles the size, the
 * layout and, for a message base, the first record's number before it calls begin, so a failure in
 * one of these leaves the sink with a single unreadable call. After begin, what goes wrong is
 * gathered in problems and reaches the sink through end. KeptDump is a sink that builds one Json
 * value from those calls.
 */
#include "ksdump/file_dump.h"

#include <algorithm>
#include <string>

#include "common/area_names.h"
#include "common/record_io.h"
#include "common/record_layouts.h"
#include "ksdump/file_layout.h"
#include "ksdump/record_blocks.h"
#include "ksdump/record_json.h"
#include "platform/cp437.h"

namespace ksdump {

namespace {

void dumpSettings(platform::File &file, std::int64_t bytes, const Json &header, DumpSink &sink)
{
    const auto size = static_cast<std::int64_t>(common::settingsLayout.size);
    Problems problems;
    std::string record(static_cast<std::size_t>(std::min(bytes, size)), '\0');
    // A short read counts as a read error, and the sink then gets begin and end with no settings
    // between them. An empty file skips the read and is reported as cut.
    if (!record.empty() && file.readAt(0, record.data(), record.size()) != static_cast<std::int64_t>(record.size())) {
        sink.begin(header, nullptr, 0);
        problems.add("read error");
        sink.end(problems.json());
        return;
    }
    const std::string settingsRecord = "the " + std::to_string(size) + "-byte settings record";
    if (bytes < size)
        problems.add("cut: " + plural(bytes, "byte", "bytes") + " of " + settingsRecord);
    else if (bytes > size)
        problems.add(plural(bytes - size, "byte", "bytes") + " past " + settingsRecord);
    sink.begin(header, nullptr, 0);
    sink.settings(settingsJson(record));
    sink.end(problems.json());
}

// Of a message base: its first record's number, read before the rest, for
// the placeholder of an empty base. (The layouts agree on the first
// fields.)
std::optional<std::int16_t> firstNumber(platform::File &file, std::int64_t bytes, const common::MessageLayout &fields)
{
    // Too short for one record is not a read error: 0 merely differs from the -1 of a placeholder,
    // and the caller marks the base empty by its size.
    if (bytes < static_cast<std::int64_t>(fields.size))
        return std::int16_t{0};
    std::string record;
    if (!common::readRecord(file, 0, fields.size, record))
        return std::nullopt;
    return common::int16At(record.data(), fields.number);
}

} // namespace

void dumpFile(platform::File &file, const std::string &name, const FileKind &kind, std::optional<Layout> doorLayout,
              DumpSink &sink, std::int64_t upTo, const platform::YearWindow &years)
{
    const std::int64_t bytes = file.size();
    if (bytes < 0) {
        sink.unreadable(name, "its size cannot be taken");
        return;
    }
    const DoorFile &door = *kind.file;
    Json header = {{"file", name}, {"kind", door.title}};
    if (kind.area > 0)
        header["area"] = std::string(1, common::areaLetter(kind.area));
    const std::optional<Layout> layout = layoutOf(file, bytes, kind, doorLayout);
    if (!layout) {
        sink.unreadable(name, "read error");
        return;
    }
    header["layout"] = layoutName(*layout);
    header["bytes"] = bytes;
    // Settings must leave here, since what follows needs a list name and decodable fields.
    if (!door.list) {
        dumpSettings(file, bytes, header, sink);
        return;
    }

    RecordJson records(door, *layout, years);
    const auto size = static_cast<std::int64_t>(records.recordSize());
    const std::int64_t whole = bytes / size;
    // A lone record numbered -1 holds no message: it dates the area's quiet.
    bool placeholder = false;
    // This has to come before begin, because emptyBase travels in the header and the sink gets
    // that only once.
    if (door.messageBase) {
        const common::MessageLayout &fields =
            *layout == Layout::current ? common::messageLayout : common::previousMessageLayout;
        const auto number = firstNumber(file, bytes, fields);
        if (!number) {
            sink.unreadable(name, "read error at record 0");
            return;
        }
        placeholder = whole == 1 && *number == -1;
        header["emptyBase"] = bytes < size || placeholder;
    }

    // The sink is told of all whole records, even when upTo lets fewer through.
    sink.begin(header, records.listName(), whole);
    Problems problems;
    Json first;
    // Inside the callback, bytes is the text of one record and hides the file size of the same
    // name. A damaged record is noted and still decoded and shown.
    forEachRecord(
        file, bytes, records.recordSize(), problems,
        [&](std::int64_t r, std::string_view bytes) {
            if (auto what = records.damage(bytes))
                problems.damagedRecord(r, *what);
            const Json &record = records.decode(r, bytes);
            if (!placeholder) {
                sink.record(record);
                return;
            }
            first = record;
            // The stamp is read at messageLayout's place for a base of either layout, so both must
            // keep it there.
            first["placeholder"] = quietSinceText(common::textAt(bytes.data(), common::messageLayout.stamp));
            sink.record(first);
        },
        upTo);
    // whole drops a remainder: a 2.0 main.dat of 1000 bytes has 1000 / 66 = 15 records, noted as
    // "holds 15 areas, 16 expected".
    if (auto count = countNote(kind, *layout, whole))
        problems.add(std::move(*count));
    sink.end(problems.json());
}

std::int64_t expectedRecords(const FileKind &kind, Layout layout)
{
    return kind.file->recordPerArea && layout == Layout::previous ? common::previousAreaCount : common::areaCount;
}

std::optional<std::string> countNote(const FileKind &kind, Layout layout, std::int64_t whole)
{
    const DoorFile &door = *kind.file;
    // This test must come first: the counted words are null for the other files.
    if (!door.recordPerArea)
        return std::nullopt;
    const std::int64_t expected = expectedRecords(kind, layout);
    if (whole == expected)
        return std::nullopt;
    return "holds " + plural(whole, door.countedOne, door.countedMany) + ", " + std::to_string(expected) + " expected";
}

void KeptDump::unreadable(const std::string &name, const std::string &problem)
{
    dump = {{"file", name}, {"problem", problem}};
}

void KeptDump::begin(const Json &header, const char *list, std::int64_t)
{
    dump = header;
    // The list is created before the first record arrives, so a file without records shows an
    // empty list instead of none.
    if (list) {
        list_ = list;
        dump[list_] = Json::array();
    }
}

} // namespace ksdump
