#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/records.h"
#include "ksweep/area_report.h"
#include "ksweep/area_table.h"
#include "platform/host.h"

namespace ksweep {

// Frees `area`: the console line, the log line, the notice numbered by the
// raised message counter in its message base, the row made "Abandoned!" by
// "none" in `table` and in main.dat, and its private file deleted, by the
// steps of HACKING.md, "The removal". A failure ends the program with
// status 1 and its reason. Termination signals wait until it is done.
void removeArea(platform::Host &host, AreaTable &table, int area, RemovalReason reason);

// The notice a removal posts, numbered `number` and stamped `stamp`.
common::MessageRecord areaNotice(std::string_view owner, RemovalReason reason, std::int16_t number,
                                 const std::string &stamp);

} // namespace ksweep
