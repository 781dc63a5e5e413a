/*
 * Rewrites main.dat for the larger number of areas by way of a copy, main.cpy: convert the old
 * records, append vacant ones, commit. A failed step before that returns false without committing;
 * without a main.dat the program ends with 0.
 */
#include <string>

#include "common/area_names.h"
#include "common/program_end.h"
#include "common/record_layouts.h"
#include "common/records.h"
#include "kslift/record_conversion.h"
#include "kslift/replacement_file.h"
#include "kslift/upgrade_run.h"

namespace kslift {

bool UpgradeRun::convertAreas()
{
    auto areaFile = host.files.openExisting("main.dat");
    if (!areaFile)
        common::endProgram(0); // fixed by the door: every end of the upgrade is 0

    // Declared before the copy, so the section still stands when the copy is destroyed.
    platform::CriticalSection section(host.signals);
    ReplacementFile copy(host.files, "main.cpy", "main.dat");
    if (!copy.create())
        return false;
    if (!convertRecords(*areaFile, copy, common::previousAreaCount, areaConversion))
        return false;
    // Areas 9 to 16: slots never used, in one write.
    std::string vacant;
    for (int n = common::previousAreaCount; n < common::areaCount; ++n)
        vacant += common::AreaRecord{common::vacantMark, common::vacantMark, 0}.encode();
    if (!copy.writeRecords(common::previousAreaCount, common::AreaRecord::size, vacant)) {
        copy.discard();
        return false;
    }
    // Closed first, as some systems refuse to replace a file that is open.
    areaFile->close();
    return copy.commit();
}

} // namespace kslift
