#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ksdump/file_kind.h"
#include "platform/directory.h"

namespace ksdump {

using Json = nlohmann::ordered_json;

// Everything a door file holds, as far as it goes: its layout, size, record
// count and every record decoded, texts as UTF-8 of their code page 437
// characters. "problem" is null for a sound file, otherwise what is wrong
// with it, in one sentence. `doorLayout` is the layout of the door's
// main.dat, used for a user file or message base whose size fits neither
// layout.
Json dumpFile(platform::File &file, const std::string &name, const FileKind &kind,
              std::optional<Layout> doorLayout = std::nullopt);

// The entry of a file that could not be read at all.
Json unreadableFile(const std::string &name, const std::string &problem);

// The layout of a main.dat of `bytes` bytes, when its size tells it.
std::optional<Layout> areaFileLayout(std::int64_t bytes);

} // namespace ksdump
