#pragma once

#include <cstdint>
#include <string>

#include "common/records.h"
#include "ksweep/area_report.h"
#include "ksweep/area_table.h"
#include "platform/host.h"

namespace ksweep {

// Frees `area`: the console line, the log line, the notice in its message
// base, the row made "Abandoned!" by "none" in `table` and in main.dat, and
// its private file deleted. Ends the program with status 1 when a file it
// needs fails it. Termination signals wait until it is done.
void removeArea(platform::Host &host, AreaTable &table, int area, RemovalReason reason);

// Raises the row's message counter and posts the notice of that number into
// the area's message base: in place of an empty base's placeholder, else
// after its last record.
void postAreaNotice(platform::Host &host, AreaRow &row, int area, RemovalReason reason);

// The notice a removal posts, numbered `number` and stamped `stamp`.
common::MessageRecord areaNotice(const common::CountedText<30> &owner, RemovalReason reason, std::int16_t number,
                                 const std::string &stamp);

} // namespace ksweep
