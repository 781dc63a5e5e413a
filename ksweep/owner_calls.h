#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/counted_text.h"
#include "common/record_layouts.h"
#include "platform/directory.h"

namespace ksweep {

// What user.dat says of one owner: whether any record carries the name,
// and the last call of the last record that does (empty or not).
struct OwnerCall {
    bool found = false;
    std::string lastCall;
};

using OwnerName = common::CountedText<common::userLayout.displayName.capacity>;

// Reads records 0 to lastUserIndex of `users` in large blocks and gives,
// for each of `owners` (no two alike), what the owner check of that owner
// finds: `displayName` equal to the owner exactly, the last match winning.
// A record that does not lie wholly inside the file reads as an empty one.
// Empty on an I/O error.
std::optional<std::vector<OwnerCall>> scanOwnerCalls(platform::File &users, std::int64_t lastUserIndex,
                                                     const std::vector<OwnerName> &owners);

// The owners' last calls for one night: user.dat is read through once, at
// the night's first owner check, for every owner the night examines, and
// read again only when the file is no longer as it was read. Each check
// still opens user.dat, as the door's owner check does, so a file lost or
// changed during the night is met as the door would meet it; its identity
// is what tells a changed file from the one read.
class OwnerCalls {
public:
    // `owners`: those of the areas the night examines (no two need differ).
    explicit OwnerCalls(std::vector<OwnerName> owners);

    // What user.dat, open as `users`, says of `owner`. Read again for an
    // owner the pass did not look for, and for other records. Empty on an
    // I/O error, which the file then describes.
    std::optional<OwnerCall> lookUp(platform::File &users, std::int64_t lastUserIndex, const OwnerName &owner);

    // How many times the file has been read through; for the tests.
    int passes() const { return passes_; }

private:
    std::vector<OwnerName> owners_;
    std::optional<std::vector<OwnerCall>> calls_;
    std::optional<platform::FileIdentity> identity_;
    std::int64_t lastUserIndex_ = -1;
    int passes_ = 0;
};

} // namespace ksweep
