#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/counted_text.h"
#include "platform/directory.h"

namespace ksweep {

// What user.dat says of one owner: whether any record carries the name,
// and the last call of the last record that does (empty or not).
struct OwnerCall {
    bool found = false;
    std::string lastCall;
};

using OwnerName = common::CountedText<30>;

// Reads records 0 to lastUserIndex of `users` in large blocks and gives,
// for each of `owners` (no two alike), what the owner check of that owner
// finds: `displayName` equal to the owner exactly, the last match winning.
// A record that does not lie wholly inside the file reads as an empty one.
// Empty on an I/O error.
std::optional<std::vector<OwnerCall>> scanOwnerCalls(platform::File &users, std::int64_t lastUserIndex,
                                                     const std::vector<OwnerName> &owners);

// One pass over user.dat for all the owners of a night, reused while the
// file keeps its identity; read again when it changed, when the records
// to read are others, or for an owner the pass did not look for.
class OwnerCalls {
public:
    // What user.dat, open as `users`, says of `owner`; `owners` are the
    // owners a new pass looks for (with `owner`, if it is missing there).
    // Empty on an I/O error.
    std::optional<OwnerCall> lookUp(platform::File &users, std::int64_t lastUserIndex, const OwnerName &owner,
                                    std::vector<OwnerName> owners);

    // How many times the file has been read through; for the tests.
    int passes() const { return passes_; }

private:
    std::optional<platform::FileIdentity> identity_;
    std::int64_t lastUserIndex_ = -1;
    std::vector<OwnerName> owners_;
    std::vector<OwnerCall> calls_;
    int passes_ = 0;
};

} // namespace ksweep
