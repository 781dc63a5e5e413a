#include "ksweep/maintenance_run.h"

namespace ksweep {

// Placeholder until line input lands.
common::CountedText<80> MaintenanceRun::inputLine(std::int16_t) { return {}; }

} // namespace ksweep
