#include "common/program_end.h"
#include "ksweep/maintenance_run.h"

namespace ksweep {

// Placeholder until the configure screen lands.
void MaintenanceRun::configureSettings() { common::endProgram(0); }

} // namespace ksweep
