#include "ksdump/record_json.h"

#include <array>

#include "common/area_names.h"
#include "common/record_layouts.h"
#include "common/records.h"
#include "platform/cp437.h"

namespace ksdump {

namespace {

// Every byte's UTF-8 form, made once: the file view converts every text of
// every record.
void setText(Json &slot, std::string_view cp437)
{
    auto &text = slot.get_ref<std::string &>();
    text.clear();
    platform::appendCp437AsUtf8(text, cp437);
}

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
    if (index >= areas)
        return nullptr;
    return std::string(1, common::areaLetter(static_cast<int>(index) + 1));
}

template <typename RecordLayout>
std::optional<std::string> overlongText(std::string_view record, const RecordLayout &layout)
{
    const auto field = common::firstOverlongText(layout, record);
    if (!field)
        return std::nullopt;
    std::string name = field->name;
    if (field->item > 0) {
        name += ' ';
        name += std::to_string(field->item);
    }
    const auto length = static_cast<std::uint8_t>(record[field->offset]);
    return name + " claims " + std::to_string(length) + " characters, more than its " + std::to_string(field->capacity);
}

} // namespace

RecordJson::RecordJson(Kind kind, Layout layout) : kind_(kind), layout_(layout), size_(0)
{
    const bool current = layout == Layout::current;
    // Every member first, in record order, then the places to fill: the
    // document's members must not move once their places are taken.
    std::vector<const char *> texts, numbers;
    document_ = Json::object();
    document_["record"] = 0;
    switch (kind) {
    case Kind::areas:
        size_ = (current ? common::areaLayout : common::previousAreaLayout).size;
        document_["area"] = nullptr;
        document_["owner"] = "";
        document_["name"] = "";
        document_["msgCounter"] = 0;
        document_["sentinel"] = nullptr;
        texts = {"owner", "name"};
        numbers = {"msgCounter"};
        break;
    case Kind::areaDates:
        size_ = common::areaDateLayout.size;
        document_["area"] = nullptr;
        document_["created"] = "";
        texts = {"created"};
        break;
    case Kind::users: {
        const common::UserLayout &fields = current ? common::userLayout : common::previousUserLayout;
        size_ = fields.size;
        for (const char *key : {"loginName", "displayName"})
            document_[key] = "";
        document_["extra1"] = 0;
        document_["extra2"] = 0;
        document_["lastCall"] = "";
        document_["areaWords"] = Json::array();
        for (std::size_t i = 0; i < fields.areaWords.count; ++i)
            document_["areaWords"].push_back(0);
        texts = {"loginName", "displayName", "lastCall"};
        numbers = {"extra1", "extra2"};
        break;
    }
    case Kind::messages: {
        const common::MessageLayout &fields = current ? common::messageLayout : common::previousMessageLayout;
        size_ = fields.size;
        document_["from"] = "";
        document_["stamp"] = "";
        document_["number"] = 0;
        document_["lines"] = Json::array();
        for (std::size_t k = 0; k < fields.lines.count; ++k)
            document_["lines"].push_back("");
        texts = {"from", "stamp"};
        numbers = {"number"};
        if (fields.to)
            document_["to"] = "";
        break;
    }
    case Kind::settings:
        break;
    }
    for (const char *key : texts)
        texts_.push_back(&document_[key]);
    if (kind == Kind::messages) {
        for (Json &line : document_["lines"])
            texts_.push_back(&line);
        if (document_.contains("to"))
            texts_.push_back(&document_["to"]);
    }
    for (const char *key : numbers)
        numbers_.push_back(&document_[key]);
    if (kind == Kind::users)
        for (Json &word : document_["areaWords"])
            words_.push_back(&word);
    if (document_.contains("area"))
        area_ = &document_["area"];
    if (document_.contains("sentinel"))
        sentinel_ = &document_["sentinel"];
    record_ = &document_["record"];
}

const char *RecordJson::listName() const
{
    switch (kind_) {
    case Kind::areas:
        return "areas";
    case Kind::areaDates:
        return "dates";
    case Kind::users:
        return "users";
    case Kind::messages:
    case Kind::settings:
        break;
    }
    return "messages";
}

const Json &RecordJson::decode(std::int64_t index, std::string_view bytes)
{
    const bool current = layout_ == Layout::current;
    const char *record = bytes.data();
    record_->get_ref<Json::number_integer_t &>() = index;
    switch (kind_) {
    case Kind::areas: {
        const common::AreaLayout &fields = current ? common::areaLayout : common::previousAreaLayout;
        const std::string_view owner = common::textAt(record, fields.owner);
        const std::string_view name = common::textAt(record, fields.name);
        *area_ = areaOf(index, current ? common::areaCount : common::previousAreaCount);
        setText(*texts_[0], owner);
        setText(*texts_[1], name);
        numbers_[0]->get_ref<Json::number_integer_t &>() = common::int16At(record, fields.msgCounter);
        *sentinel_ = sentinelOf(owner, name);
        break;
    }
    case Kind::areaDates:
        *area_ = areaOf(index, common::areaCount);
        setText(*texts_[0], common::textAt(record, common::areaDateLayout.created));
        break;
    case Kind::users: {
        const common::UserLayout &fields = current ? common::userLayout : common::previousUserLayout;
        setText(*texts_[0], common::textAt(record, fields.loginName));
        setText(*texts_[1], common::textAt(record, fields.displayName));
        numbers_[0]->get_ref<Json::number_integer_t &>() = common::wordAt(record, fields.extra1);
        numbers_[1]->get_ref<Json::number_integer_t &>() = common::wordAt(record, fields.extra2);
        setText(*texts_[2], common::textAt(record, fields.lastCall));
        for (std::size_t i = 0; i < words_.size(); ++i)
            words_[i]->get_ref<Json::number_integer_t &>() = common::getWord(record + fields.areaWords.at(i));
        break;
    }
    case Kind::messages: {
        const common::MessageLayout &fields = current ? common::messageLayout : common::previousMessageLayout;
        setText(*texts_[0], common::textAt(record, fields.from));
        setText(*texts_[1], common::textAt(record, fields.stamp));
        numbers_[0]->get_ref<Json::number_integer_t &>() = common::int16At(record, fields.number);
        for (std::size_t k = 0; k < fields.lines.count; ++k)
            setText(*texts_[2 + k], common::textAt(record, fields.lines.at(k)));
        if (fields.to)
            setText(*texts_.back(), common::textAt(record, *fields.to));
        break;
    }
    case Kind::settings:
        break;
    }
    return document_;
}

std::optional<std::string> RecordJson::damage(std::string_view bytes) const
{
    const bool current = layout_ == Layout::current;
    switch (kind_) {
    case Kind::areas:
        return overlongText(bytes, current ? common::areaLayout : common::previousAreaLayout);
    case Kind::areaDates:
        return overlongText(bytes, common::areaDateLayout);
    case Kind::users:
        return overlongText(bytes, current ? common::userLayout : common::previousUserLayout);
    case Kind::messages:
    case Kind::settings:
        break;
    }
    return overlongText(bytes, current ? common::messageLayout : common::previousMessageLayout);
}

Json settingsJson(std::string_view held)
{
    const common::SettingsLayout &fields = common::settingsLayout;
    const auto settings = common::MaintSettings::decode(held);
    Json exempt = Json::array();
    Json protectedAreas = Json::array();
    for (std::size_t i = 0; i < fields.exempt.count && fields.exempt.offset + i < held.size(); ++i) {
        exempt.push_back(settings.exempt[i]);
        if (settings.exempt[i] != 0)
            protectedAreas.push_back(std::string(1, common::areaLetter(static_cast<int>(i) + 1)));
    }
    Json result = {{"exempt", exempt}, {"protected", protectedAreas}};
    result["inactiveDays"] = held.size() >= fields.inactiveDays.end() ? Json(settings.inactiveDays) : Json(nullptr);
    result["maxDays"] = held.size() >= fields.maxDays.end() ? Json(settings.maxDays) : Json(nullptr);
    return result;
}

std::string quietSinceText(std::string_view stamp)
{
    const std::string_view date = stamp.substr(0, 6);
    std::string text = "empty base, quiet since ";
    if (date.size() == 6 && date.find_first_not_of("0123456789") == std::string_view::npos) {
        text += std::string(date.substr(0, 2)) + "/" + std::string(date.substr(2, 2)) + "/" +
                std::string(date.substr(4, 2));
        return text;
    }
    platform::appendCp437AsUtf8(text, date);
    return text;
}

} // namespace ksdump
