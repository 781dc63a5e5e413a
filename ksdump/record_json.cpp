/*
 * Turns the raw bytes of fixed-size door records into JSON by filling one document over and over.
 * The RecordJson constructor lays out every member from the shape's fields and keeps pointers to
 * them; decode writes each record through those pointers, so its result lasts only until the next
 * call. damage looks at the same bytes for a text length over its capacity, and decode does not
 * call it. The settings and the placeholder text of an empty base need no such state and are built
 * afresh by free functions.
 */
#include "ksdump/record_json.h"

#include <array>
#include <vector>

#include "common/area_names.h"
#include "common/dates.h"
#include "common/record_layouts.h"
#include "common/records.h"
#include "platform/cp437.h"

namespace ksdump {

namespace {

// Every byte's UTF-8 form, made once: the file view converts every text of
// every record.
void setText(Json &slot, std::string_view cp437)
{
    // The slot must already hold a string, as emptyMember makes it, because get_ref throws on
    // another type. Clearing and appending in place lets the string's storage serve record after
    // record.
    auto &text = slot.get_ref<std::string &>();
    text.clear();
    platform::appendCp437AsUtf8(text, cp437);
}

// The name is tested before the owner, so a record named "offline" with owner "none" gives
// "offline", not "no owner". The comparisons are exact, letter case included; null means an
// ordinary record.
Json sentinelOf(std::string_view owner, std::string_view name)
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

Json areaOf(std::int64_t index, int areas)
{
    // Records past the layout's number of areas stand for no area. Record indexes start at 0 but
    // areaLetter counts from 1, hence the + 1 below.
    if (index >= areas)
        return nullptr;
    return std::string(1, common::areaLetter(static_cast<int>(index) + 1));
}

// A field's member before any record is read: its type, and a run's length.
Json emptyMember(const ShownField &field)
{
    // The types chosen here must match what decode writes: setText needs a string in place,
    // setNumber an integer.
    switch (field.form) {
    case ShownField::Form::text:
        return "";
    case ShownField::Form::number:
    case ShownField::Form::word:
        return 0;
    case ShownField::Form::words:
        return Json(std::vector<Json>(field.words.count, 0));
    case ShownField::Form::texts:
        return Json(std::vector<Json>(field.texts.count, ""));
    }
    return nullptr;
}

void setNumber(Json &slot, std::int64_t value)
{
    slot.get_ref<Json::number_integer_t &>() = value;
}

// The ISO form of a door date field's text, as its form reads it.
Json isoOf(ShownField::Date date, std::string_view text, const platform::YearWindow &years)
{
    return date == ShownField::Date::stamp ? stampIsoJson(text, years) : isoDateJson(text, years);
}

} // namespace

Json isoDateJson(std::string_view compactDate, const platform::YearWindow &years)
{
    if (auto iso = common::isoDate(compactDate, years))
        return std::move(*iso);
    return nullptr;
}

// Only the length and the two slashes are tested here; the digits are left to isoDateJson.
// "02/01/96  13:45" becomes "020196", and the time is dropped.
Json stampIsoJson(std::string_view stamp, const platform::YearWindow &years)
{
    // MM/DD/YY  HH:MM
    if (stamp.size() < 8 || stamp[2] != '/' || stamp[5] != '/')
        return nullptr;
    return isoDateJson(
        std::string(stamp.substr(0, 2)) + std::string(stamp.substr(3, 2)) + std::string(stamp.substr(6, 2)), years);
}

// The file and its shape are kept by reference, so both must outlive this object.
RecordJson::RecordJson(const DoorFile &file, Layout layout, const platform::YearWindow &years)
    : file_(file), shape_(file.shape(layout)),
      areas_(layout == Layout::current ? common::areaCount : common::previousAreaCount), years_(years)
{
    // Every member first, in record order, then the places to fill: the
    // document's members must not move once their places are taken.
    document_ = Json::object();
    document_["record"] = 0;
    if (file.recordPerArea)
        document_["area"] = nullptr;
    // A member shown beside a field's own (another form of its value) goes
    // in right after it here, and is filled in decode with the field.
    for (const ShownField &field : shape_.fields) {
        document_[field.key] = emptyMember(field);
        if (field.date != ShownField::Date::none)
            document_[field.key + "Iso"] = nullptr;
    }
    if (file.sentinel)
        document_["sentinel"] = nullptr;

    // ordered_json keeps its members in a vector, so adding a key could move them all and leave
    // these pointers dangling. By now every key exists, and [] only finds it.
    for (const ShownField &field : shape_.fields) {
        Slot slot{&field, &document_[field.key], {}};
        if (field.date != ShownField::Date::none)
            slot.iso = &document_[field.key + "Iso"];
        if (slot.member->is_array())
            for (Json &item : *slot.member)
                slot.items.push_back(&item);
        slots_.push_back(std::move(slot));
        if (field.key == "owner")
            owner_ = &field;
        if (field.key == "name")
            name_ = &field;
    }
    record_ = &document_["record"];
    if (file.recordPerArea)
        area_ = &document_["area"];
    if (file.sentinel)
        sentinel_ = &document_["sentinel"];
}

// The fields are read by offset from the bare pointer, so `bytes` must hold a whole record of
// recordSize() bytes, as forEachRecord hands over.
const Json &RecordJson::decode(std::int64_t index, std::string_view bytes)
{
    const char *record = bytes.data();
    setNumber(*record_, index);
    if (area_)
        *area_ = areaOf(index, areas_);
    for (Slot &slot : slots_) {
        const ShownField &field = *slot.field;
        switch (field.form) {
        case ShownField::Form::text:
            setText(*slot.member, common::textAt(record, field.text));
            // The ISO form is read from the record's own bytes, not from the UTF-8 just made, and
            // is replaced each time: it may be a string for one record and null for the next.
            if (slot.iso)
                *slot.iso = isoOf(field.date, common::textAt(record, field.text), years_);
            break;
        case ShownField::Form::number:
            setNumber(*slot.member, common::int16At(record, field.word));
            break;
        case ShownField::Form::word:
            setNumber(*slot.member, common::wordAt(record, field.word));
            break;
        case ShownField::Form::words:
            for (std::size_t i = 0; i < slot.items.size(); ++i)
                setNumber(*slot.items[i], common::getWord(record + field.words.at(i)));
            break;
        case ShownField::Form::texts:
            for (std::size_t k = 0; k < slot.items.size(); ++k)
                setText(*slot.items[k], common::textAt(record, field.texts.at(k)));
            break;
        }
    }
    // A file with a sentinel needs text fields keyed "owner" and "name", since both pointers are
    // used here untested.
    if (sentinel_)
        *sentinel_ = sentinelOf(common::textAt(record, owner_->text), common::textAt(record, name_->text));
    return document_;
}

std::optional<std::string> RecordJson::damage(std::string_view bytes) const
{
    const auto field = shape_.firstOverlong(bytes);
    if (!field)
        return std::nullopt;
    std::string name = field->name;
    if (field->item > 0) {
        name += ' ';
        name += std::to_string(field->item);
    }
    // A plain char may be signed: without the cast, a length byte of 200 could be reported as -56.
    const auto length = static_cast<std::uint8_t>(bytes[field->offset]);
    return name + " claims " + std::to_string(length) + " characters, more than its " + std::to_string(field->capacity);
}

Json settingsJson(std::string_view held)
{
    const common::SettingsLayout &fields = common::settingsLayout;
    const auto settings = common::MaintSettings::decode(held);
    Json exempt = Json::array();
    Json protectedAreas = Json::array();
    // The loop also ends where the held bytes do, so a short file gives a shorter array instead of
    // zeros nobody set. A nonzero byte at index 2 adds the letter of area 3 to the protected ones.
    for (std::size_t i = 0; i < fields.exempt.count && fields.exempt.offset + i < held.size(); ++i) {
        exempt.push_back(settings.exempt[i]);
        if (settings.exempt[i] != 0)
            protectedAreas.push_back(std::string(1, common::areaLetter(static_cast<int>(i) + 1)));
    }
    Json result = {{"exempt", exempt}, {"protected", protectedAreas}};
    // A number is given only when its last byte is held too; a value cut by the end of the file
    // becomes null.
    result["inactiveDays"] = held.size() >= fields.inactiveDays.end() ? Json(settings.inactiveDays) : Json(nullptr);
    result["maxDays"] = held.size() >= fields.maxDays.end() ? Json(settings.maxDays) : Json(nullptr);
    return result;
}

std::string quietSinceText(std::string_view stamp)
{
    const std::string_view date = stamp.substr(0, 6);
    std::string text = "empty base, quiet since ";
    // Six digits are enough here, with no check against the calendar: "020196" gives "02/01/96",
    // and "991399" would give "99/13/99". A stamp shorter than six bytes falls through to the
    // plain conversion.
    if (date.size() == 6 && date.find_first_not_of("0123456789") == std::string_view::npos) {
        text += std::string(date.substr(0, 2)) + "/" + std::string(date.substr(2, 2)) + "/" +
                std::string(date.substr(4, 2));
        return text;
    }
    platform::appendCp437AsUtf8(text, date);
    return text;
}

} // namespace ksdump
