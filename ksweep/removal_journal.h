#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ksweep {

// The journal of one removal under way. It is made whole, and its name
// flushed, before the removal's first write, and removed after its last, so
// that a run stopped in between leaves it for the next run, which finishes
// the removal (main.dat already shows the area freed) or undoes it. It holds
// what both need and what tells the removal's own bytes from any others.
struct RemovalJournal {
    int area = 0;
    std::string areaName;             // as the removal found it, for messages
    std::int64_t logSizeBefore = -1;  // -1: log.txt was missing
    std::string logLine;              // with its CR LF
    std::int64_t baseSizeBefore = -1; // -1: the message base was missing
    std::int64_t noticeAt = 0;        // the notice's offset in the base
    std::string covered;              // the base's old bytes under the notice: a placeholder, a stray tail
    std::string notice;               // the whole notice record
    std::string areaBefore;           // main.dat's record of the area, before and after
    std::string areaAfter;

    std::string encode() const;

    enum class Reading {
        whole,
        cutShort, // a journal whose writing was stopped: its removal never began
        foreign,  // not a journal of this program
    };
    static Reading decode(std::string_view bytes, RemovalJournal &out);
};

// In the DOS form of the door's other names.
inline constexpr std::string_view journalName = "ksweep.jnl";

} // namespace ksweep
