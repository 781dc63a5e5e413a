#pragma once

#include <string>
#include <vector>

#include "common/record_layouts.h"

namespace door_layout {

// A door of any size, for the benchmark, the demo and the tests. Every date
// lies in 1996 and is chosen against a night of 5 March 1996:
//
//   inactive areas   freed by the inactivity rule: the even ones of the list
//                    by a message base idle since 02/01/96 (32 days), the odd
//                    ones by an owner whose last record called on 01/20/96
//   aged areas       freed by the age rule: created 01/02/96 (62 days), busy
//   every other one  kept: created 01/10/96 (54 days), last message and the
//                    owner's last call of 03/04/96
//
// An owner has two records in user.dat when there is room: an early one
// whose call contradicts the verdict and a later one (near the end) that
// decides it, since the later match wins. An owner without a record leaves
// only the message date to decide.
//
// The 2.0 door carries the limits that make this happen (30 days inactive,
// 60 days maximum). The previous door carries the previous settings files,
// which the upgrade deletes; a night after the upgrade runs on the default
// limits (30 days, no maximum), so only inactivity frees areas there.
struct GeneratedDoor {
    using Layout = common::Layout;
    Layout layout = Layout::current;
    int users = 0;             // 0 to 32,767
    int messages = 0;          // per base, 0 to 32,767; 0 gives an empty base's placeholder
    std::vector<int> inactive; // area numbers, 1 to 16 (1 to 8 in the previous layout)
    std::vector<int> aged;     // the same, 2.0 layout only
    // Every display name a numbered handle of one length, the owners'
    // ("User 40001") as the callers' ("User 00017"): the owner check's
    // worst case, where every record is as long as every owner's name.
    bool handles = false;
};

constexpr int generatedInactiveDays = 30;
constexpr int generatedMaxDays = 60;
constexpr int maxGeneratedCount = 32767;

// Empty when `door` can be generated, otherwise why not.
std::string generatedDoorProblem(const GeneratedDoor &door);

// Writes the door's files into `directory` (created when missing), in large
// blocks. Throws std::runtime_error when a file cannot be written, and
// std::invalid_argument when generatedDoorProblem() has an objection.
void writeGeneratedDoor(const std::string &directory, const GeneratedDoor &door);

// Reads `generate` arguments: --layout 2.0|previous, --users N,
// --messages M, --inactive a,b, --aged c, --handles, then the directory.
// Empty when they read well, otherwise what is wrong.
std::string readGenerateArguments(const std::vector<std::string> &arguments, GeneratedDoor &door,
                                  std::string &directory);

} // namespace door_layout
