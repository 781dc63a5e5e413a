#include "kslift/upgrade_run.h"

#include <string>

#include "common/directory_hold.h"
#include "common/previous_records.h"
#include "common/program_end.h"
#include "common/record_io.h"

namespace kslift {

void UpgradeRun::run()
{
    host.signals.switchOffBreak();
    // One run at a time: a night beside the upgrade would free areas in
    // files being replaced under it.
    const common::DirectoryHold hold(host, "KSLIFT20");
    showTitleScreen();
    platform::wait(host, 2000); // fixed by the door: the title stays 2 s
    runUpgrade();
}

void UpgradeRun::runUpgrade()
{
    platform::Directory &files = host.files;
    auto userFile = files.openExisting("user.dat");
    if (userFile)
        userCount = common::recordCount(*userFile, common::UserRecordV1::size);
    writeProgressHead();
    if (!userFile)
        refuseNotFound("USER.DAT ");

    // The only guard against a second run: a converted main.dat holds 16
    // records of 66 bytes, which is not eight of 70.
    auto areaFile = files.openExisting("main.dat");
    if (!areaFile)
        refuseNotFound("MAIN.DAT ");
    const std::int64_t areaCount = common::recordCount(*areaFile, common::AreaRecordV1::size);
    areaFile->close();
    if (areaCount != common::previousAreaCount)
        refuseSecondRun();

    host.console.setColour(colour::lightBlue);
    host.console.write("User Records... ");
    if (!convertUsers(*userFile))
        refuseUserDiskError();
    userFile.reset();

    // A base left in the previous layout would be read by the maintenance
    // utility as 2.0 records; main.dat then stays unconverted, so that the
    // maintenance utility keeps refusing and the next run finishes the job.
    bool complete = convertMessages();
    if (complete) {
        files.remove("maint.dat");
        files.remove("main2.dat");
        complete = convertAreas();
    }
    writeOutcome(complete);
}

} // namespace kslift
