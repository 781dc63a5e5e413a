#include "ksweep/area_removal.h"

#include <string>

#include "common/area_names.h"
#include "common/dates.h"
#include "common/door_file_update.h"
#include "common/log_file.h"
#include "common/message_ends.h"
#include "common/program_end.h"
#include "ksweep/day_count.h"

namespace ksweep {

common::MessageRecord areaNotice(const common::CountedText<30> &owner, RemovalReason reason, std::int16_t number,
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
    if (reason == RemovalReason::maximumAge) {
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

void removeArea(platform::Host &host, AreaTable &table, int area, RemovalReason reason)
{
    // Termination waits until the area is wholly freed or the run has ended.
    platform::CriticalSection critical(host.signals);
    AreaRow &row = table.row(area);

    host.console.write("Removing ");
    host.console.write(row.name.view());
    host.console.write("...  ");
    host.console.lineEnd();

    const std::string date = todaySlashDate(host.clock);
    // Fixed by the door: the blanks as they stand, two before "removed" and
    // two between the date and "Maximum".
    const std::string line = row.name.str() + "  removed on " + date + " " +
                             (reason == RemovalReason::maximumAge ? " Maximum Days Exceeded!" : "due to inactivity.");
    if (const auto failure = common::appendLogLine(host.files, line))
        common::endProgram(*failure);

    postAreaNotice(host, row, area, reason);

    row.owner = noOwner;
    row.name = abandonedName;
    saveAreaRecord(host, table, area);

    host.files.remove(common::privateFileName(area));
}

void postAreaNotice(platform::Host &host, AreaRow &row, int area, RemovalReason reason)
{
    // Opened or created once, and placed by what this very file holds. An
    // existing base that cannot be opened is never created over.
    common::DoorFileUpdate base(host.files, common::messageBaseName(area));
    if (!base.openOrCreate())
        common::endProgram(base.failure());

    const auto ends = common::readMessageEnds(base.file());
    if (!ends) {
        const platform::FileFailure failure = base.file().failure();
        base.rollBack();
        common::endProgram(failure);
    }
    // The lone placeholder of an empty base gives its place to the notice.
    const std::int64_t index =
        ends->lastMessageIndex == 0 && ends->record0Number == -1 ? 0 : ends->lastMessageIndex + 1;

    row.msgCounter = static_cast<std::int16_t>(row.msgCounter + 1);
    const common::MessageRecord notice =
        areaNotice(row.owner, reason, row.msgCounter, common::stampText(host.clock.now()));

    // A notice that fails goes whole: a base made for it is removed, an
    // existing one is cut back and its placeholder written back.
    base.writeRecord(index, notice.encode());
    if (!base.commit())
        common::endProgram(base.failure());
}

} // namespace ksweep
