#include "common/layout_check.h"
#include "common/record_io.h"
#include "common/records.h"
#include "kslift/record_conversion.h"
#include "kslift/replacement_file.h"
#include "kslift/upgrade_run.h"

namespace kslift {

bool UpgradeRun::convertUsers(platform::File &userFile)
{
    if (userCount < 0)
        return false; // the size could not be taken: nothing is known to convert
    const auto layout = common::userFileLayout(userFile);
    if (!layout)
        return false;
    if (*layout == common::Layout::current) {
        // Replaced by an earlier run that stopped before main.dat.
        showUserCounter(common::recordCount(userFile, common::UserRecord::size));
        return true;
    }

    platform::CriticalSection section(host.signals);
    ReplacementFile copy(host.files, "user.cpy", "user.dat");
    if (!copy.create())
        return false;
    if (!convertRecords(userFile, copy, userCount, userConversion,
                        [&](std::int64_t index) { showUserCounter(index + 1); }))
        return false;
    userFile.close();
    return copy.commit();
}

} // namespace kslift
