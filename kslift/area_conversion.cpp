#include "common/program_end.h"
#include "common/record_io.h"
#include "kslift/record_conversion.h"
#include "kslift/replacement_file.h"
#include "kslift/upgrade_run.h"

namespace kslift {

common::AreaRecord convertAreaRecord(const common::AreaRecordV1 &old)
{
    common::AreaRecord record;
    record.owner = old.owner;
    record.name = old.name.view(); // keeps the first 32 characters
    record.msgCounter = old.msgCounter;
    return record;
}

bool UpgradeRun::convertAreas()
{
    auto areaFile = host.files.openExisting("main.dat");
    if (!areaFile)
        common::endProgram(0);

    platform::CriticalSection section(host.signals);
    ReplacementFile copy(host.files, "main.cpy", "main.dat");
    if (!copy.create())
        return false;
    constexpr int previousAreas = 8;
    constexpr int areas = 16;
    for (int n = 0; n < previousAreas; ++n) {
        common::AreaRecordV1 old;
        if (!common::readRecordAs(*areaFile, n, old)) {
            copy.discard();
            return false;
        }
        if (!copy.write(n, convertAreaRecord(old).encode()))
            return false;
    }
    const common::AreaRecord vacant{common::vacantMark, common::vacantMark, 0};
    for (int n = previousAreas; n < areas; ++n)
        if (!copy.write(n, vacant.encode()))
            return false;
    areaFile->close();
    return copy.commit();
}

} // namespace kslift
