/*
 * Clears the run's console, prints the title with `versionText` and a rule of 32 line glyphs, and
 * leaves light blue set for whatever is written next.
 */
#include <string>

#include "ksweep/maintenance_run.h"

namespace ksweep {

void MaintenanceRun::printHeader()
{
    platform::Console &console = host.console;
    console.clearScreen();
    console.lineEnd();
    console.setColour(colour::lightRed);
    console.write("Kestle Maintenance Utility ");
    console.setColour(colour::lightMagenta);
    console.write(versionText);
    console.lineEnd();
    console.setColour(colour::yellow);
    console.write(std::string(32, '\xC4'));
    console.lineEnd();
    console.setColour(colour::lightBlue);
}

} // namespace ksweep
