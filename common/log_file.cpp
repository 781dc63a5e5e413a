#include "common/log_file.h"

#include <string>

#include "common/door_file_update.h"

namespace common {

std::optional<platform::FileFailure> appendLogLine(platform::Directory &files, std::string_view line)
{
    // In append mode: two runs logging at once each add their own line.
    DoorFileUpdate log(files, "log.txt", DoorFileUpdate::Writes::atEnd);
    if (!log.openOrCreate())
        return log.failure();
    log.append(std::string(line) + "\r\n");
    if (!log.commit())
        return log.failure();
    return std::nullopt;
}

} // namespace common
