#include "ksdump/file_dump.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/area_names.h"
#include "common/layout_check.h"
#include "common/previous_records.h"
#include "common/record_io.h"
#include "common/record_layouts.h"
#include "common/records.h"
#include "platform/cp437.h"

namespace ksdump {

namespace {

template <std::size_t N> std::string text(const common::CountedText<N> &field)
{
    return platform::cp437ToUtf8(field.view());
}

// Collects what is wrong with a file, to be said in one sentence.
class Problems {
public:
    void add(std::string what) { parts_.push_back(std::move(what)); }
    void damagedRecord(std::int64_t index, const std::string &what)
    {
        if (damaged_++ == 0)
            firstDamage_ = "record " + std::to_string(index) + ": " + what;
    }
    Json json() const
    {
        std::vector<std::string> all = parts_;
        if (damaged_ > 0)
            all.push_back(firstDamage_ +
                          (damaged_ > 1 ? " (" + std::to_string(damaged_) + " damaged records in all)" : ""));
        if (all.empty())
            return nullptr;
        std::string sentence = all.front();
        for (std::size_t i = 1; i < all.size(); ++i)
            sentence += "; " + all[i];
        return sentence;
    }

private:
    std::vector<std::string> parts_;
    std::string firstDamage_;
    int damaged_ = 0;
};

// What is wrong with the first text of `record` whose length byte exceeds
// its capacity (a text of a run named with its place: "line 3"), or
// nothing when every length fits.
template <typename RecordLayout>
std::optional<std::string> overlongText(std::string_view record, const RecordLayout &layout)
{
    const auto field = common::firstOverlongText(layout, record);
    if (!field)
        return std::nullopt;
    std::string name = field->name;
    if (field->item > 0)
        name += " " + std::to_string(field->item);
    const auto length = static_cast<std::uint8_t>(record[field->offset]);
    return name + " claims " + std::to_string(length) + " characters, more than its " + std::to_string(field->capacity);
}

std::string plural(std::int64_t count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Reads every whole record, handing each to `visit`; notes a record cut by
// the end of the file and a read error, after which nothing more is read.
void forEachRecord(platform::File &file, std::int64_t bytes, std::size_t recordSize, Problems &problems,
                   const std::function<void(std::int64_t, const std::string &)> &visit)
{
    const auto size = static_cast<std::int64_t>(recordSize);
    const std::int64_t whole = bytes / size;
    std::string record;
    for (std::int64_t r = 0; r < whole; ++r) {
        if (!common::readRecord(file, r, recordSize, record)) {
            problems.add("read error at record " + std::to_string(r));
            return;
        }
        visit(r, record);
    }
    if (bytes % size != 0)
        problems.add("cut: the file ends " + plural(bytes % size, "byte", "bytes") + " into record " +
                     std::to_string(whole) + " of " + std::to_string(recordSize) + " bytes");
}

Json areaLetterOf(std::int64_t index, int areaCount)
{
    if (index >= areaCount)
        return nullptr;
    return std::string(1, common::areaLetter(static_cast<int>(index) + 1));
}

Json sentinelOf(const std::string &owner, const std::string &name)
{
    if (name == "offline")
        return "offline";
    if (name == common::vacantMark)
        return "vacant";
    if (name == "Abandoned!")
        return "abandoned";
    if (owner == "none")
        return "no owner";
    return nullptr;
}

void dumpAreas(platform::File &file, std::int64_t bytes, Layout layout, Json &out, Problems &problems)
{
    const bool current = layout == Layout::current;
    const common::AreaLayout &fields = current ? common::areaLayout : common::previousAreaLayout;
    const std::size_t size = fields.size;
    const int expected = current ? common::areaCount : common::previousAreaCount;
    Json areas = Json::array();
    forEachRecord(file, bytes, size, problems, [&](std::int64_t r, const std::string &bytes) {
        if (auto what = overlongText(bytes, fields))
            problems.damagedRecord(r, *what);
        std::string owner, name;
        std::int16_t counter = 0;
        if (current) {
            const auto area = common::AreaRecord::decode(bytes);
            owner = area.owner.str();
            name = area.name.str();
            counter = area.msgCounter;
        } else {
            const auto area = common::AreaRecordV1::decode(bytes);
            owner = area.owner.str();
            name = area.name.str();
            counter = area.msgCounter;
        }
        areas.push_back({{"record", r},
                         {"area", areaLetterOf(r, expected)},
                         {"owner", platform::cp437ToUtf8(owner)},
                         {"name", platform::cp437ToUtf8(name)},
                         {"msgCounter", counter},
                         {"sentinel", sentinelOf(owner, name)}});
    });
    const std::int64_t whole = bytes / static_cast<std::int64_t>(size);
    if (whole != expected)
        problems.add("holds " + plural(whole, "area", "areas") + ", " + std::to_string(expected) + " expected");
    out["areas"] = std::move(areas);
}

void dumpAreaDates(platform::File &file, std::int64_t bytes, Json &out, Problems &problems)
{
    Json dates = Json::array();
    forEachRecord(file, bytes, common::AreaDateRecord::size, problems, [&](std::int64_t r, const std::string &bytes) {
        if (auto what = overlongText(bytes, common::areaDateLayout))
            problems.damagedRecord(r, *what);
        dates.push_back({{"record", r},
                         {"area", areaLetterOf(r, common::areaCount)},
                         {"created", text(common::AreaDateRecord::decode(bytes).created)}});
    });
    const std::int64_t whole = bytes / static_cast<std::int64_t>(common::AreaDateRecord::size);
    if (whole != common::areaCount)
        problems.add("holds " + plural(whole, "date", "dates") + ", " + std::to_string(common::areaCount) +
                     " expected");
    out["dates"] = std::move(dates);
}

void dumpSettings(platform::File &file, std::int64_t bytes, Json &out, Problems &problems)
{
    const common::SettingsLayout &fields = common::settingsLayout;
    const auto size = static_cast<std::int64_t>(fields.size);
    std::string record;
    // Only what the file holds is shown: the programs read a short record's
    // missing bytes as zeros, which is no setting anyone made.
    const std::size_t held = static_cast<std::size_t>(std::min(bytes, size));
    record.assign(held, '\0');
    if (held > 0 && file.readAt(0, record.data(), held) != static_cast<std::int64_t>(held)) {
        problems.add("read error");
        return;
    }
    const std::string settingsRecord = "the " + std::to_string(size) + "-byte settings record";
    if (bytes < size)
        problems.add("cut: " + plural(bytes, "byte", "bytes") + " of " + settingsRecord);
    else if (bytes > size)
        problems.add(plural(bytes - size, "byte", "bytes") + " past " + settingsRecord);
    const auto settings = common::MaintSettings::decode(record);
    Json exempt = Json::array();
    Json protectedAreas = Json::array();
    for (std::size_t i = 0; i < fields.exempt.count && fields.exempt.offset + i < held; ++i) {
        exempt.push_back(settings.exempt[i]);
        if (settings.exempt[i] != 0)
            protectedAreas.push_back(std::string(1, common::areaLetter(static_cast<int>(i) + 1)));
    }
    Json result = {{"exempt", exempt}, {"protected", protectedAreas}};
    result["inactiveDays"] = held >= fields.inactiveDays.end() ? Json(settings.inactiveDays) : Json(nullptr);
    result["maxDays"] = held >= fields.maxDays.end() ? Json(settings.maxDays) : Json(nullptr);
    out["settings"] = std::move(result);
}

// The previous layout holds the words of areas 1 to `areas` only.
Json userJson(std::int64_t r, const common::UserRecord &user, std::size_t areas)
{
    Json words = Json::array();
    for (std::size_t i = 0; i < areas; ++i)
        words.push_back(user.areaWords[i]);
    return {{"record", r},
            {"loginName", text(user.loginName)},
            {"displayName", text(user.displayName)},
            {"extra1", user.extra1},
            {"extra2", user.extra2},
            {"lastCall", text(user.lastCall)},
            {"areaWords", words}};
}

void dumpUsers(platform::File &file, std::int64_t bytes, Layout layout, Json &out, Problems &problems)
{
    const bool current = layout == Layout::current;
    const common::UserLayout &fields = current ? common::userLayout : common::previousUserLayout;
    Json users = Json::array();
    forEachRecord(file, bytes, fields.size, problems, [&](std::int64_t r, const std::string &bytes) {
        if (auto what = overlongText(bytes, fields))
            problems.damagedRecord(r, *what);
        users.push_back(current ? userJson(r, common::UserRecord::decode(bytes), fields.areaWords.count)
                                : userJson(r, common::UserRecordV1::decode(bytes).record, fields.areaWords.count));
    });
    out["users"] = std::move(users);
}

template <typename Record> Json messageJson(std::int64_t r, const Record &message)
{
    Json lines = Json::array();
    for (const auto &line : message.lines)
        lines.push_back(text(line));
    return {{"record", r},
            {"from", text(message.from)},
            {"stamp", text(message.stamp)},
            {"number", message.number},
            {"lines", lines}};
}

void dumpMessages(platform::File &file, std::int64_t bytes, Layout layout, Json &out, Problems &problems)
{
    const bool current = layout == Layout::current;
    const common::MessageLayout &fields = current ? common::messageLayout : common::previousMessageLayout;
    const std::size_t size = fields.size;
    Json messages = Json::array();
    std::string firstStamp; // as stored, for the placeholder's date
    std::int16_t firstNumber = 0;
    forEachRecord(file, bytes, size, problems, [&](std::int64_t r, const std::string &bytes) {
        if (auto what = overlongText(bytes, fields))
            problems.damagedRecord(r, *what);
        if (r == 0) {
            const auto first = common::MessageRecordV1::decode(bytes).record; // the layouts agree on these fields
            firstStamp = first.stamp.str();
            firstNumber = first.number;
        }
        if (current) {
            const auto message = common::MessageRecord::decode(bytes);
            Json entry = messageJson(r, message);
            entry["to"] = text(message.to);
            messages.push_back(std::move(entry));
        } else {
            messages.push_back(messageJson(r, common::MessageRecordV1::decode(bytes).record));
        }
    });
    // A lone record numbered -1 holds no message: it dates the area's quiet.
    const bool placeholder = bytes / static_cast<std::int64_t>(size) == 1 && messages.size() == 1 && firstNumber == -1;
    if (placeholder)
        messages[0]["placeholder"] = "empty base, quiet since " + platform::cp437ToUtf8(firstStamp.substr(0, 6));
    out["emptyBase"] = bytes < static_cast<std::int64_t>(size) || placeholder;
    out["messages"] = std::move(messages);
}

// A user file or message base: a size of whole records of one layout only
// is that layout, even with a damaged text in it; a size that fits both goes
// to the upgrade's own check of the texts; a size that fits neither (a cut
// file) or an empty file follows the door's main.dat, else the upgrade.
std::optional<Layout> recordFileLayout(platform::File &file, std::int64_t bytes, std::size_t previousSize,
                                       std::size_t currentSize, std::optional<Layout> doorLayout,
                                       std::optional<Layout> (*check)(platform::File &))
{
    const bool fitsPrevious = bytes % static_cast<std::int64_t>(previousSize) == 0;
    const bool fitsCurrent = bytes % static_cast<std::int64_t>(currentSize) == 0;
    if (bytes > 0 && fitsCurrent != fitsPrevious)
        return fitsCurrent ? Layout::current : Layout::previous;
    if (doorLayout && (bytes == 0 || !fitsCurrent))
        return doorLayout;
    return check(file);
}

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::areas:
        return "area directory";
    case Kind::areaDates:
        return "area creation dates";
    case Kind::settings:
        return "maintenance settings";
    case Kind::users:
        return "user file";
    case Kind::messages:
        return "message base";
    }
    return "";
}

} // namespace

std::optional<Layout> areaFileLayout(std::int64_t bytes)
{
    if (bytes / static_cast<std::int64_t>(common::AreaRecord::size) == common::areaCount)
        return Layout::current;
    if (bytes / static_cast<std::int64_t>(common::AreaRecordV1::size) == common::previousAreaCount)
        return Layout::previous;
    return std::nullopt;
}

Json unreadableFile(const std::string &name, const std::string &problem)
{
    return {{"file", name}, {"problem", problem}};
}

Json dumpFile(platform::File &file, const std::string &name, const FileKind &kind, std::optional<Layout> doorLayout)
{
    const std::int64_t bytes = file.size();
    if (bytes < 0)
        return unreadableFile(name, "its size cannot be taken");
    Json out = {{"file", name}, {"kind", kindName(kind.kind)}};
    if (kind.kind == Kind::messages)
        out["area"] = std::string(1, common::areaLetter(kind.area));

    std::optional<Layout> layout = kind.layout;
    if (!layout) {
        switch (kind.kind) {
        case Kind::areas:
            layout = areaFileLayout(bytes);
            if (!layout)
                layout = doorLayout.value_or(Layout::current);
            break;
        case Kind::users:
            layout = recordFileLayout(file, bytes, common::UserRecordV1::size, common::UserRecord::size, doorLayout,
                                      common::userFileLayout);
            break;
        case Kind::messages:
            layout = recordFileLayout(file, bytes, common::MessageRecordV1::size, common::MessageRecord::size,
                                      doorLayout, common::messageBaseLayout);
            break;
        case Kind::areaDates:
        case Kind::settings:
            layout = Layout::current; // the upgrade deletes both; only the 2.0 form is known
            break;
        }
    }
    if (!layout) {
        out["problem"] = "read error";
        return out;
    }
    out["layout"] = layoutName(*layout);
    out["bytes"] = bytes;

    Problems problems;
    switch (kind.kind) {
    case Kind::areas:
        dumpAreas(file, bytes, *layout, out, problems);
        break;
    case Kind::areaDates:
        dumpAreaDates(file, bytes, out, problems);
        break;
    case Kind::settings:
        dumpSettings(file, bytes, out, problems);
        break;
    case Kind::users:
        dumpUsers(file, bytes, *layout, out, problems);
        break;
    case Kind::messages:
        dumpMessages(file, bytes, *layout, out, problems);
        break;
    }
    out["problem"] = problems.json();
    return out;
}

} // namespace ksdump
