#include <string>

#include "common/record_io.h"
#include "kslift/layout_check.h"
#include "kslift/record_conversion.h"
#include "kslift/replacement_file.h"
#include "kslift/upgrade_run.h"

namespace kslift {

common::MessageRecord convertMessageRecord(const common::MessageRecordV1 &old)
{
    common::MessageRecord record;
    record.from = old.from;
    record.stamp = old.stamp;
    record.number = old.number;
    record.lines = old.lines;
    record.to = "All";
    return record;
}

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

    bool allConverted = true;
    for (char letter = 'a'; letter <= 'h'; ++letter)
        if (convertMessageBase(letter) == BaseOutcome::leftBehind)
            allConverted = false;

    console.lineEnd();
    console.setColour(colour::lightBlue);
    console.lineEnd();
    return allConverted;
}

UpgradeRun::BaseOutcome UpgradeRun::convertMessageBase(char letter)
{
    const std::string baseName = std::string("msg") + letter + ".dat";
    auto base = host.files.openExisting(baseName);
    if (!base)
        return host.files.exists(baseName) ? BaseOutcome::leftBehind : BaseOutcome::missing;

    switch (messageBaseLayout(*base)) {
    case Layout::unreadable:
        return BaseOutcome::leftBehind;
    case Layout::current:
        // Converted by an earlier run: its records were counted then.
        return BaseOutcome::alreadyConverted;
    case Layout::previous:
        break;
    }
    const std::int64_t records = common::recordCount(*base, common::MessageRecordV1::size);
    if (records < 0)
        return BaseOutcome::leftBehind;

    platform::CriticalSection section(host.signals);
    ReplacementFile copy(host.files, std::string("msg") + letter + ".tmp", baseName);
    if (!copy.create())
        return BaseOutcome::leftBehind;
    const std::int64_t totalBefore = messageTotal;
    // A base left behind counts nothing, so the total goes back.
    auto leaveBehind = [&] {
        messageTotal = totalBefore;
        showMessageTotal();
        return BaseOutcome::leftBehind;
    };
    for (std::int64_t j = 0; j < records; ++j) {
        ++messageTotal;
        common::MessageRecordV1 old;
        if (!common::readRecordAs(*base, j, old)) {
            copy.discard();
            return leaveBehind();
        }
        if (!copy.write(j, convertMessageRecord(old).encode()))
            return leaveBehind();
        showMessageTotal();
    }
    base->close();
    if (!copy.commit())
        return leaveBehind();
    return BaseOutcome::converted;
}

} // namespace kslift
