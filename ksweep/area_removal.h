#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/program_end.h"
#include "common/records.h"
#include "ksweep/area_report.h"
#include "ksweep/area_table.h"
#include "platform/host.h"

namespace ksweep {

// Frees `area`: the console line, the log line, the notice numbered by the
// raised message counter in its message base, the row made "Abandoned!" by
// "none" in `table` and in main.dat, and its private file deleted, by the
// steps of HACKING.md, "The removal". False, with a warning in `messages`
// and every byte it wrote taken back, when the board wrote to the area's
// files while it ran: the area is in use, and is left for the next night.
// A failure ends the program with status 1 and its reason. Termination
// signals wait until it is done.
bool removeArea(platform::Host &host, AreaTable &table, int area, RemovalReason reason,
                common::ProgramMessages &messages);

// The notice a removal posts, numbered `number` and stamped `stamp`.
common::MessageRecord areaNotice(std::string_view owner, RemovalReason reason, std::int16_t number,
                                 const std::string &stamp);

} // namespace ksweep
