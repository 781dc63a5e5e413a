#pragma once

#include <optional>
#include <string>

#include "ksdump/file_dump.h"

namespace ksdump {

// Opens `name` in `folder` read-only and dumps it into `sink`. False when
// no such file exists (nothing goes to `sink` then); a file that exists
// but cannot be read goes to `sink` as unreadable.
bool dumpNamed(const std::string &folder, const std::string &name, std::optional<Layout> doorLayout, DumpSink &sink,
               const platform::YearWindow &years = {});

// The layout of the door's main.dat in `folder`, when it can be told.
std::optional<Layout> doorLayoutIn(const std::string &folder);

// The whole door in `folder` at a glance, read as the night reads it:
// the sixteen records of main.dat (eight of a previous one; a main.dat of
// another count is named damaged and read no further) and of main2.dat,
// maint.dat's record; each message base's size, first and last record;
// one pass over user.dat. Every area with its owner,
// counter, creation date, protection and message base; the settings; the
// user count; the layout of each file; notes on files the programs would
// create or convert; and "problems", one entry for each damaged or
// unreadable file. Door dates are read in `years` for their ISO forms.
Json dumpDoor(const std::string &folder, const std::string &shownPath, const platform::YearWindow &years = {});

} // namespace ksdump
