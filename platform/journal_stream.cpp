/*
 * Recognises the journal's own stream by device and inode, and puts the level before a line meant
 * for it.
 */
#include "platform/journal_stream.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace platform {

bool isJournalStream(int fd)
{
    const char *named = std::getenv("JOURNAL_STREAM");
    if (named == nullptr)
        return false;
    struct stat stream {};
    if (fstat(fd, &stream) != 0)
        return false;
    // Device 8 and inode 1234 give "8:1234", which must equal the variable's whole text.
    const std::string expected = std::to_string(stream.st_dev) + ":" + std::to_string(stream.st_ino);
    return expected == named;
}

std::string withJournalLevel(std::string_view line, Severity severity)
{
    const char *level = severity == Severity::error ? "<3>" : severity == Severity::warning ? "<4>" : "<5>";
    return level + std::string(line);
}

} // namespace platform
