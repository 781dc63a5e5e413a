#include "kslift/upgrade_run.h"

#include <string>

#include "common/area_names.h"
#include "common/directory_hold.h"
#include "common/layout_check.h"
#include "common/previous_records.h"
#include "common/program_end.h"
#include "common/record_io.h"
#include "common/records.h"
#include "kslift/program_name.h"
#include "kslift/record_conversion.h"
#include "kslift/replacement_file.h"

namespace kslift {

using Creation = platform::Directory::Creation;

void UpgradeRun::run()
{
    host_.signals.switchOffBreak();
    // One run at a time: a night beside the upgrade would free areas in
    // files being replaced under it.
    const common::DirectoryHold hold(host_, programName);
    screen_.showTitle();
    platform::wait(host_, 2000); // fixed by the door: the title stays 2 s
    runUpgrade();
}

void UpgradeRun::runUpgrade()
{
    platform::Directory &files = host_.files;
    platform::Opened userFile = files.open("user.dat", Creation::none);
    const std::int64_t userCount = userFile ? common::recordCount(*userFile, common::UserRecordV1::size) : 0;
    screen_.writeHead();
    if (!userFile)
        screen_.refuseNotFound("USER.DAT ");

    // The only guard against a second run: a converted main.dat holds 16
    // records of 66 bytes, which is not eight of 70.
    platform::Opened areaFile = files.open("main.dat", Creation::none);
    if (!areaFile)
        screen_.refuseNotFound("MAIN.DAT ");
    const std::int64_t areaCount = common::recordCount(*areaFile, common::AreaRecordV1::size);
    areaFile->close();
    if (areaCount != common::previousAreaCount)
        screen_.refuseSecondRun();

    screen_.startUsers();
    if (!convertUsers(*userFile, userCount))
        screen_.refuseUserDiskError();
    userFile.file.reset();

    // A base left in the previous layout would be read by the maintenance
    // utility as 2.0 records; main.dat then stays unconverted, so that the
    // maintenance utility keeps refusing and the next run finishes the job.
    bool complete = convertMessages();
    if (complete) {
        files.remove("maint.dat");
        files.remove("main2.dat");
        complete = convertAreas();
    }
    screen_.writeOutcome(complete);
}

bool UpgradeRun::convertUsers(platform::File &userFile, std::int64_t userCount)
{
    if (userCount < 0)
        return false; // the size could not be taken: nothing is known to convert
    const auto layout = common::userFileLayout(userFile);
    if (!layout)
        return false;
    if (*layout == common::Layout::current) {
        // Replaced by an earlier run that stopped before main.dat.
        screen_.showUserCounter(common::recordCount(userFile, common::UserRecord::size));
        return true;
    }

    platform::CriticalSection section(host_.signals);
    ReplacementFile copy(host_.files, "user.cpy", "user.dat");
    if (!copy.create())
        return false;
    if (!convertRecords(userFile, copy, userCount, userConversion,
                        [&](std::int64_t index) { screen_.showUserCounter(index + 1); }))
        return false;
    userFile.close();
    return copy.commit();
}

bool UpgradeRun::convertMessages()
{
    screen_.startMessages();
    messageTotal_ = 0;
    bool allConverted = true;
    for (int area = 1; area <= common::previousAreaCount; ++area)
        if (convertMessageBase(area) == BaseOutcome::leftBehind)
            allConverted = false;
    screen_.endMessages();
    return allConverted;
}

UpgradeRun::BaseOutcome UpgradeRun::convertMessageBase(int area)
{
    const std::string baseName = common::messageBaseName(area);
    platform::Opened base = host_.files.open(baseName, Creation::none);
    if (!base)
        return host_.files.exists(baseName) ? BaseOutcome::leftBehind : BaseOutcome::missing;

    const auto layout = common::messageBaseLayout(*base);
    if (!layout)
        return BaseOutcome::leftBehind;
    if (*layout == common::Layout::current)
        return BaseOutcome::alreadyConverted; // by an earlier run: its records were counted then
    const std::int64_t records = common::recordCount(*base, common::MessageRecordV1::size);
    if (records < 0)
        return BaseOutcome::leftBehind;

    platform::CriticalSection section(host_.signals);
    ReplacementFile copy(host_.files, std::string("msg") + common::areaLetter(area) + ".tmp", baseName);
    if (!copy.create())
        return BaseOutcome::leftBehind;
    const std::int64_t totalBefore = messageTotal_;
    // A base left behind counts nothing, so the total goes back.
    auto leaveBehind = [&] {
        messageTotal_ = totalBefore;
        screen_.showMessageTotal(messageTotal_);
        return BaseOutcome::leftBehind;
    };
    // Each record counts as it is read, and is shown once it is written.
    auto countRecord = [&](std::int64_t) {
        screen_.showMessageTotal(messageTotal_);
        ++messageTotal_;
    };
    if (!convertRecords(*base, copy, records, messageConversion, countRecord))
        return leaveBehind();
    screen_.showMessageTotal(messageTotal_);
    base->close();
    if (!copy.commit())
        return leaveBehind();
    return BaseOutcome::converted;
}

bool UpgradeRun::convertAreas()
{
    platform::Opened areaFile = host_.files.open("main.dat", Creation::none);
    if (!areaFile)
        common::endProgram(0); // fixed by the door: every end of the upgrade is 0

    platform::CriticalSection section(host_.signals);
    ReplacementFile copy(host_.files, "main.cpy", "main.dat");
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
    areaFile->close();
    return copy.commit();
}

} // namespace kslift
