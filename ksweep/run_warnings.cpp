#include <cerrno>
#include <string>

#include "ksweep/day_count.h"
#include "ksweep/maintenance_run.h"

namespace ksweep {

// A night started in the wrong directory (a crontab line without cd) would
// otherwise print "Done..." and leave fresh settings files behind there.
void MaintenanceRun::warnAboutMainDat()
{
    if (mainDatMissing) {
        messages.warn("KSWEEP20: no main.dat in " + host.files.location() +
                      ": not a door directory? (every area reads offline)");
        return;
    }
    if (mainDatFailure && mainDatFailure->error != ENOENT)
        messages.warn(common::failureLine("KSWEEP20", *mainDatFailure) + " (every area reads offline)");
}

// Day counting knows only 1994 to 1999: on any other date every count is
// invalid and the rules free nothing, night after night.
void MaintenanceRun::warnAboutToday()
{
    const int year = host.clock.now().year;
    if (year >= 1994 && year <= 1999)
        return;
    messages.warn("KSWEEP20: today (" + todaySlashDate(host.clock) +
                  ") lies outside 1994-1999, where no day can be counted: no area is freed by the rules; see "
                  "KSWEEP20(1), DATES");
}

} // namespace ksweep
