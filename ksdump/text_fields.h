#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace ksdump {

// Where a record keeps a text: the offset of its length byte, its capacity
// and the name the output gives it.
struct TextField {
    std::size_t offset;
    std::size_t capacity;
    const char *name;
};

// What is wrong with the first text of `record` whose length byte exceeds
// its capacity, or nothing when every length fits.
std::optional<std::string> overlongText(std::string_view record, std::initializer_list<TextField> fields);

// The texts of a message record, previous or 2.0 (`withTo`).
std::optional<std::string> overlongMessageText(std::string_view record, bool withTo);

} // namespace ksdump
