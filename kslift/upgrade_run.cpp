#include "kslift/upgrade_run.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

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

void UpgradeRun::run(common::ProgramMessages &messages)
{
    host_.signals.switchOffBreak();
    // One run at a time: a night beside the upgrade would free areas in
    // files being replaced under it.
    const common::DirectoryHold hold(host_, messages);
    screen_.showTitle();
    platform::wait(host_, 2000); // fixed by the door: the title stays 2 s
    runUpgrade(messages);
}

namespace {

// What the sysop is told with the reason of each end that did not convert.
constexpr const char *mendAndRunAgain = ": run KSLIFT20 again once this is mended";

std::string notFoundAdvice(const platform::FileFailure &failure)
{
    return failure.error == ENOENT ? "nothing was converted: run KSLIFT20 in the door's directory"
                                   : "nothing was converted";
}

// "msgb.dat, msgc.dat and main.dat are not converted", naming only the
// bases still in the previous layout.
std::string notConverted(const std::vector<UpgradeRun::Unconverted> &bases)
{
    std::string names;
    for (const UpgradeRun::Unconverted &base : bases)
        if (!base.replaced)
            names += (names.empty() ? "" : ", ") + base.name;
    return names.empty() ? "main.dat is not converted" : names + " and main.dat are not converted";
}

// The settings files as the previous version left them, eight areas' worth
// each. The maintenance utility would read either as a short 2.0 file.
struct PreviousSettingsFile {
    const char *name;
    std::int64_t size;
};
constexpr PreviousSettingsFile previousSettingsFiles[] = {
    // One exempt flag per area.
    {"maint.dat",
     static_cast<std::int64_t>(common::settingsLayout.size) - (common::areaCount - common::previousAreaCount)},
    {"main2.dat", static_cast<std::int64_t>(common::previousAreaCount) * common::areaDateLayout.size},
};

// "KSLIFT20: main.dat holds 630 bytes, neither ..."
std::string neitherLayout(std::int64_t bytes)
{
    return std::string(programName) + ": main.dat holds " + std::to_string(bytes) +
           " bytes, neither the previous layout (" + std::to_string(common::previousAreaCount) + " records of " +
           std::to_string(common::AreaRecordV1::size) + " bytes) nor the 2.0 one (" +
           std::to_string(common::areaCount) + " of " + std::to_string(common::AreaRecord::size) +
           "); nothing was converted: restore main.dat from a copy";
}

} // namespace

void UpgradeRun::runUpgrade(common::ProgramMessages &messages)
{
    platform::Directory &files = host_.files;
    atStart_ = FilesAtStart::look(files);
    platform::Opened userFile = files.open("user.dat", Creation::none);
    const std::int64_t userCount = userFile ? common::recordCount(*userFile, common::UserRecordV1::size) : 0;
    screen_.writeHead();
    if (!userFile) {
        screen_.refuseNotFound("USER.DAT ");
        common::endProgram(userFile.failure, notFoundAdvice(userFile.failure));
    }

    // The only guard against a second run: a converted main.dat holds 16
    // records of 66 bytes, which is not eight of 70.
    platform::Opened areaFile = files.open("main.dat", Creation::none);
    if (!areaFile) {
        screen_.refuseNotFound("MAIN.DAT ");
        common::endProgram(areaFile.failure, notFoundAdvice(areaFile.failure));
    }
    const std::int64_t areaBytes = common::recordCount(*areaFile, 1);
    const std::int64_t areaCount =
        areaBytes < 0 ? -1 : areaBytes / static_cast<std::int64_t>(common::AreaRecordV1::size);
    if (areaCount < 0) {
        // Unreadable is not converted: refused as a main.dat that cannot be
        // opened, never taken for a second run.
        screen_.refuseNotFound("MAIN.DAT ");
        common::endProgram(areaFile->failure(), notFoundAdvice(areaFile->failure()));
    }
    areaFile->close();
    if (areaCount != common::previousAreaCount) {
        screen_.refuseSecondRun();
        // Sixteen 2.0 areas: nothing is left to do, this end did its job.
        // Any other size is neither layout, and nothing converted it.
        if (areaBytes / static_cast<std::int64_t>(common::AreaRecord::size) == common::areaCount) {
            finishSettingsDeletion(messages);
            common::endProgram(0);
        }
        common::endProgram(1, neitherLayout(areaBytes));
    }

    // From here on a run stopped by a signal leaves the door half done,
    // which the next run finishes.
    host_.signals.setEndNote(std::string(programName) + ": stopped before the upgrade was complete; running " +
                             std::string(programName) + " again finishes it");
    screen_.startUsers();
    if (const auto failure = convertUsers(*userFile, userCount)) {
        screen_.refuseUserDiskError();
        common::endProgram(*failure, std::string("nothing was converted") + mendAndRunAgain);
    }
    userFile.file.reset();

    // A base left in the previous layout would be read by the maintenance
    // utility as 2.0 records; main.dat then stays unconverted, so that the
    // maintenance utility keeps refusing and the next run finishes the job.
    const std::vector<Unconverted> bases = convertMessages();
    // The settings files go before main.dat is replaced, and their names are
    // off the disk first: a power loss must never leave one of them beside a
    // converted main.dat, where no later run of this program looks.
    std::optional<platform::FileFailure> areasFailure;
    if (bases.empty())
        areasFailure = deleteSettingsFiles();
    if (bases.empty() && !areasFailure)
        areasFailure = convertAreas();
    screen_.writeOutcome(bases.empty() && !areasFailure);
    if (!bases.empty())
        common::endProgram(bases.front().failure, notConverted(bases) + mendAndRunAgain);
    if (areasFailure)
        common::endProgram(*areasFailure, std::string("main.dat is not converted") + mendAndRunAgain);
}

std::optional<platform::FileFailure> UpgradeRun::deleteSettingsFiles()
{
    for (const PreviousSettingsFile &file : previousSettingsFiles) {
        if (!atStart_.has(file.name))
            continue;
        if (auto failure = host_.files.remove(file.name); failure && failure->error != ENOENT)
            return failure;
    }
    return host_.files.sync();
}

void UpgradeRun::finishSettingsDeletion(common::ProgramMessages &messages)
{
    bool deleted = false;
    for (const PreviousSettingsFile &file : previousSettingsFiles) {
        if (!atStart_.has(file.name))
            continue;
        platform::Opened opened = host_.files.open(file.name, Creation::none);
        if (!opened)
            continue;
        const std::int64_t size = opened->size();
        opened->close();
        if (size != file.size)
            continue;
        if (const auto failure = host_.files.remove(file.name))
            common::endProgram(*failure, std::string(file.name) +
                                             " is still in the previous layout beside the converted main.dat: "
                                             "delete it before KSWEEP20 runs");
        deleted = true;
        messages.warn(std::string(programName) + ": deleted " + file.name + " (" + std::to_string(size) +
                      " bytes, the previous layout), which a stopped upgrade had left beside the converted "
                      "main.dat; KSWEEP20 makes it anew");
    }
    if (!deleted)
        return;
    if (const auto failure = host_.files.sync())
        common::endProgram(*failure);
}

std::optional<platform::FileFailure> UpgradeRun::convertUsers(platform::File &userFile, std::int64_t userCount)
{
    if (userCount < 0)
        return userFile.failure(); // the size could not be taken: nothing is known to convert
    const auto layout = common::userFileLayout(userFile);
    if (!layout)
        return userFile.failure();
    if (*layout == common::Layout::current) {
        // Replaced by an earlier run that stopped before main.dat.
        screen_.showUserCounter(common::recordCount(userFile, common::UserRecord::size));
        return std::nullopt;
    }

    platform::CriticalSection section(host_.signals);
    ReplacementFile copy(host_.files, "user.cpy", "user.dat");
    if (!copy.create())
        return copy.failure();
    if (auto failure = convertRecords(userFile, copy, userCount, userConversion,
                                      [&](std::int64_t index) { screen_.showUserCounter(index + 1); }))
        return failure;
    userFile.close();
    if (!copy.commit())
        return copy.failure();
    return std::nullopt;
}

std::vector<UpgradeRun::Unconverted> UpgradeRun::convertMessages()
{
    screen_.startMessages();
    messageTotal_ = 0;
    std::vector<Unconverted> leftBehind;
    for (int area = 1; area <= common::previousAreaCount; ++area)
        if (auto failure = convertMessageBase(area))
            leftBehind.push_back({common::messageBaseName(area), std::move(*failure), isConverted(area)});
    screen_.endMessages();
    return leftBehind;
}

bool UpgradeRun::isConverted(int area)
{
    // A flush that failed after the rename leaves the base converted under
    // its name, though maybe not yet on the disk.
    platform::Opened base = host_.files.open(common::messageBaseName(area), Creation::none);
    if (!base)
        return false;
    const auto layout = common::messageBaseLayout(*base);
    return layout && *layout == common::Layout::current;
}

std::optional<platform::FileFailure> UpgradeRun::convertMessageBase(int area)
{
    const std::string baseName = common::messageBaseName(area);
    if (!atStart_.has(baseName))
        return std::nullopt; // no base: nothing to convert
    platform::Opened base = host_.files.open(baseName, Creation::none);
    if (!base) {
        if (platform::exists(host_.files, baseName))
            return base.failure;
        return std::nullopt; // no base: nothing to convert
    }

    const auto layout = common::messageBaseLayout(*base);
    if (!layout)
        return base->failure();
    if (*layout == common::Layout::current)
        return std::nullopt; // by an earlier run: its records were counted then
    const std::int64_t records = common::recordCount(*base, common::MessageRecordV1::size);
    if (records < 0)
        return base->failure();

    platform::CriticalSection section(host_.signals);
    ReplacementFile copy(host_.files, std::string("msg") + common::areaLetter(area) + ".tmp", baseName);
    if (!copy.create())
        return copy.failure();
    const std::int64_t totalBefore = messageTotal_;
    // A base left behind counts nothing, so the total goes back.
    auto leaveBehind = [&](const platform::FileFailure &failure) {
        messageTotal_ = totalBefore;
        screen_.showMessageTotal(messageTotal_);
        return failure;
    };
    // Each record counts as it is read, and is shown once it is written.
    auto countRecord = [&](std::int64_t) {
        screen_.showMessageTotal(messageTotal_);
        ++messageTotal_;
    };
    if (const auto failure = convertRecords(*base, copy, records, messageConversion, countRecord))
        return leaveBehind(*failure);
    screen_.showMessageTotal(messageTotal_);
    base->close();
    if (!copy.commit())
        return leaveBehind(copy.failure());
    return std::nullopt;
}

std::optional<platform::FileFailure> UpgradeRun::convertAreas()
{
    platform::Opened areaFile = host_.files.open("main.dat", Creation::none);
    if (!areaFile)
        common::endProgram(areaFile.failure, std::string("main.dat is not converted") + mendAndRunAgain);

    platform::CriticalSection section(host_.signals);
    ReplacementFile copy(host_.files, "main.cpy", "main.dat");
    if (!copy.create())
        return copy.failure();
    if (auto failure = convertRecords(*areaFile, copy, common::previousAreaCount, areaConversion))
        return failure;
    // Areas 9 to 16: slots never used, in one write.
    std::string vacant;
    for (int n = common::previousAreaCount; n < common::areaCount; ++n)
        vacant += common::AreaRecord{common::vacantMark, common::vacantMark, 0}.encode();
    if (!copy.writeRecords(common::previousAreaCount, common::AreaRecord::size, vacant)) {
        copy.discard();
        return copy.failure();
    }
    areaFile->close();
    if (!copy.commit())
        return copy.failure();
    // Still inside the section: a signal held in it acts when it is left,
    // and then the upgrade is complete.
    host_.signals.setEndNote("");
    return std::nullopt;
}

} // namespace kslift
