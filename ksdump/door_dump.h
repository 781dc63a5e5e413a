#pragma once

#include <string>

#include "ksdump/file_dump.h"

namespace ksdump {

// Opens `name` in `folder` read-only and dumps it. "missing" is true when
// no such file exists; a file that exists but cannot be read gives an entry
// with its problem.
struct NamedDump {
    bool missing = false;
    Json dump;
};
NamedDump dumpNamed(const std::string &folder, const std::string &name, std::optional<Layout> doorLayout);

// The whole door in `folder` at a glance: every area with its owner,
// counter, creation date, protection and message base; the settings; the
// user count; notes on files the programs would create; and "problems",
// one entry for each damaged or unreadable file.
Json dumpDoor(const std::string &folder, const std::string &shownPath);

} // namespace ksdump
