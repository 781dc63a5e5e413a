/*
 * Takes the message bases of areas 1 to 8 in turn, each on its own, so that a failure in one does
 * not keep the next from being tried. The running total starts at zero, rises while a base's
 * records are converted and is set back when that base is left behind. The caller learns only
 * whether some base was left behind.
 */
#include <string>

#include "common/area_names.h"
#include "common/layout_check.h"
#include "common/previous_records.h"
#include "common/record_io.h"
#include "kslift/record_conversion.h"
#include "kslift/replacement_file.h"
#include "kslift/upgrade_run.h"

namespace kslift {

bool UpgradeRun::convertMessages()
{
    platform::Console &console = host.console;
    console.setColour(colour::lightBlue);
    console.lineEnd();
    console.lineEnd();
    console.write("        Converting Messages... ");
    messageTotal = 0;
    shownTotal_ = 0;
    console.setColour(colour::lightRed);

    // A missing base and one converted earlier leave this true; neither needs another run.
    bool allConverted = true;
    for (int area = 1; area <= common::previousAreaCount; ++area)
        if (convertMessageBase(area) == BaseOutcome::leftBehind)
            allConverted = false;

    console.lineEnd();
    console.setColour(colour::lightBlue);
    console.lineEnd();
    return allConverted;
}

UpgradeRun::BaseOutcome UpgradeRun::convertMessageBase(int area)
{
    const std::string baseName = common::messageBaseName(area);
    auto base = host.files.openExisting(baseName);
    if (!base)
        return host.files.exists(baseName) ? BaseOutcome::leftBehind : BaseOutcome::missing;

    // Settled before anything is counted or created: 2.0 records of 1220 bytes read in steps of
    // 1189 would be 31 bytes off from the second record on.
    const auto layout = common::messageBaseLayout(*base);
    if (!layout)
        return BaseOutcome::leftBehind;
    if (*layout == common::Layout::current)
        return BaseOutcome::alreadyConverted; // by an earlier run: its records were counted then
    const std::int64_t records = common::recordCount(*base, common::MessageRecordV1::size);
    if (records < 0)
        return BaseOutcome::leftBehind;

    // Lasts until the method returns, so it covers the writing and the rename.
    platform::CriticalSection section(host.signals);
    ReplacementFile copy(host.files, std::string("msg") + common::areaLetter(area) + ".tmp", baseName);
    if (!copy.create())
        return BaseOutcome::leftBehind;
    // With 40 counted before and 12 of this base read, a failure takes 52 back to 40.
    const std::int64_t totalBefore = messageTotal;
    // A base left behind counts nothing, so the total goes back.
    auto leaveBehind = [&] {
        messageTotal = totalBefore;
        showMessageTotal();
        return BaseOutcome::leftBehind;
    };
    // Each record counts as it is read, and is shown once it is written.
    auto countRecord = [&](std::int64_t) {
        showMessageTotal();
        ++messageTotal;
    };
    if (!convertRecords(*base, copy, records, messageConversion, countRecord))
        return leaveBehind();
    showMessageTotal();
    base->close();
    // A failed commit() has already removed the temporary file, so only the total is left to undo.
    if (!copy.commit())
        return leaveBehind();
    return BaseOutcome::converted;
}

} // namespace kslift
