#include <string>

#include "common/area_names.h"
#include "common/dates.h"
#include "common/door_file_update.h"
#include "common/log_file.h"
#include "common/message_ends.h"
#include "common/program_end.h"
#include "ksweep/day_count.h"
#include "ksweep/maintenance_run.h"

namespace ksweep {

namespace {

common::MessageRecord areaNotice(const common::CountedText<30> &owner, bool maxAgeReason, std::int16_t number,
                                 const std::string &stamp)
{
    // Fixed by the door: every text byte for byte, "maxmium", "kestle" and
    // the blanks included; boards show and match them as they stand.
    common::MessageRecord notice;
    notice.from = "AutoMatic Maintenance";
    notice.stamp = stamp;
    notice.number = number;
    notice.to = "All";
    auto &lines = notice.lines;
    lines[0] = "@X8DThis Area Is Now Available!";
    lines[1] = "@X0F  ";
    if (maxAgeReason) {
        lines[2] = owner.str() + "@X0A has had this Kestle for the maxmium";
        lines[3] = "trial period.  You may now take over this Area!";
    } else {
        lines[2] = owner.str() + "@X0A has forfeited this kestle due to lack";
        lines[3] = "of support!  You may take over by becoming the new kestle-SysOp!!";
    }
    lines[4] = "\x1B";
    for (int line = 6; line <= 13; ++line)
        lines[static_cast<std::size_t>(line - 1)] = "  ";
    lines[13] = "@X0EPress \"@X0CT@X0E\" to take over this Kestle!";
    lines[14] = "  ";
    return notice;
}

} // namespace

void MaintenanceRun::removeArea()
{
    // Termination waits until the area is wholly freed or the run has ended.
    platform::CriticalSection critical(host.signals);
    AreaRow &row = areas.row(currentArea);
    currentFacts().verdict =
        maxAgeReason ? AreaFacts::Verdict::freedAtMaximumAge : AreaFacts::Verdict::freedForInactivity;

    host.console.write("Removing ");
    host.console.write(row.name.view());
    host.console.write("...  ");
    host.console.lineEnd();

    const std::string date = todaySlashDate(host.clock);
    // Fixed by the door: the blanks as they stand, two before "removed" and
    // two between the date and "Maximum".
    const std::string line = row.name.str() + "  removed on " + date + " " +
                             (maxAgeReason ? " Maximum Days Exceeded!" : "due to inactivity.");
    if (!common::appendLogLine(host.files, line))
        common::endProgram(1);

    postAreaNotice();

    row.owner = noOwner;
    row.name = abandonedName;
    saveAreaRecord(host, areas, currentArea);

    host.files.remove(common::privateFileName(currentArea));
}

void MaintenanceRun::postAreaNotice()
{
    // Opened or created once, and placed by what this very file holds. An
    // existing base that cannot be opened is never created over.
    common::DoorFileUpdate base(host.files, common::messageBaseName(currentArea));
    if (!base.openOrCreate())
        common::endProgram(1);

    const auto ends = common::readMessageEnds(base.file());
    if (!ends) {
        base.rollBack();
        common::endProgram(1);
    }
    // The lone placeholder of an empty base gives its place to the notice.
    const std::int64_t index =
        ends->lastMessageIndex == 0 && ends->record0Number == -1 ? 0 : ends->lastMessageIndex + 1;

    AreaRow &row = areas.row(currentArea);
    row.msgCounter = static_cast<std::int16_t>(row.msgCounter + 1);
    const common::MessageRecord notice =
        areaNotice(row.owner, maxAgeReason, row.msgCounter, common::stampText(host.clock.now()));

    // A notice that fails goes whole: a base made for it is removed, an
    // existing one is cut back and its placeholder written back.
    base.writeRecord(index, notice.encode());
    if (!base.commit())
        common::endProgram(1);
}

} // namespace ksweep
