#pragma once

#include <string>
#include <string_view>

namespace platform {

// How much a line on standard error matters: the reason a run failed, a
// warning, or a note (a wait for the directory).
enum class Severity { error, warning, notice };

// Whether `fd` is the stream systemd connected to its journal: JOURNAL_STREAM
// names that stream's device and inode, and a descriptor that is it (not a
// pipe or file a shell put there since) takes the journal's level prefixes.
bool isJournalStream(int fd);

// The line as the journal is to read it: "<3>", "<4>" or "<5>" before it,
// the syslog levels of an error, a warning and a notice.
std::string withJournalLevel(std::string_view line, Severity severity);

} // namespace platform
