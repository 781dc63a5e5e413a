#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ksweep {

// The journal of one removal under way (HACKING.md, "The removal", step 2):
// what the removal found and what it writes, byte for byte, so that the next
// run can prove which bytes of the door are the removal's own.
struct RemovalJournal {
    int area = 0;
    std::string areaName;             // as the removal found it, for messages
    std::int64_t logSizeBefore = -1;  // -1: log.txt was missing
    std::string logLine;              // with its CR LF
    std::int64_t baseSizeBefore = -1; // -1: the message base was missing
    std::int64_t noticeAt = 0;        // the notice's offset in the base
    std::string covered;              // the base's old bytes under the notice: a placeholder, a stray tail
    std::string notice;               // the whole notice record
    std::string areaBefore;           // main.dat's record of the area as it was on the disk
    std::string areaAfter;            // and as the removal writes it

    std::string encode() const;

    // The journal in `bytes`, or nothing when they are not one this program
    // wrote or a field makes no sense for the door's layouts (invariant 1);
    // `problem` then says which.
    static std::optional<RemovalJournal> decode(std::string_view bytes, std::string &problem);
};

// In the DOS form of the door's other names.
inline constexpr std::string_view journalName = "ksweep.jnl";

// No journal this program writes comes near it; a file past it is not
// read whole.
inline constexpr std::size_t journalSizeLimit = 8192;

// A name as log.txt shows it: a CR or LF byte becomes a blank, so that one
// removal stays one line.
std::string logName(std::string_view name);

} // namespace ksweep
