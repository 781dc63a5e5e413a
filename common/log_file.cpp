#include "common/log_file.h"

#include <string>

#include "common/record_io.h"

namespace common {

bool appendLogLine(platform::Directory &files, std::string_view line)
{
    static constexpr std::string_view name = "log.txt";
    bool created = false;
    auto file = files.openExisting(name);
    if (!file) {
        file = files.createNew(name);
        created = true;
    }
    if (!file)
        return false;

    const std::int64_t end = file->size();
    bool ok = end >= 0 && file->writeAt(end, std::string(line) + "\r\n");
    ok = finishWritten(*file) && ok;
    if (!ok && created)
        files.remove(name);
    return ok;
}

} // namespace common
