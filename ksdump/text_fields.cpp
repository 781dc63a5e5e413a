/*
 * Looks for texts whose length byte claims more than the field can hold, using offsets written out
 * here. Fields are tried in the order given and the first fault ends the search; a field that
 * starts past the record's end is passed over.
 */
#include "ksdump/text_fields.h"

#include <cstdint>

namespace ksdump {

namespace {

std::optional<std::string> overlong(std::string_view record, const TextField &field)
{
    if (field.offset >= record.size())
        return std::nullopt;
    const auto length = static_cast<std::uint8_t>(record[field.offset]);
    if (length <= field.capacity)
        return std::nullopt;
    return std::string(field.name) + " claims " + std::to_string(length) + " characters, more than its " +
           std::to_string(field.capacity);
}

} // namespace

std::optional<std::string> overlongText(std::string_view record, std::initializer_list<TextField> fields)
{
    for (const TextField &field : fields)
        if (auto what = overlong(record, field))
            return what;
    return std::nullopt;
}

std::optional<std::string> overlongMessageText(std::string_view record, bool withTo)
{
    if (auto what = overlongText(record, {{0, 30, "from"}, {31, 15, "stamp"}}))
        return what;
    for (std::size_t k = 0; k < 15; ++k) {
        const std::string name = "line " + std::to_string(k + 1);
        if (auto what = overlong(record, {49 + 76 * k, 75, name.c_str()}))
            return what;
    }
    if (withTo)
        return overlongText(record, {{1189, 30, "to"}});
    return std::nullopt;
}

} // namespace ksdump
