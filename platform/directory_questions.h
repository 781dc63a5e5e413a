#pragma once

#include <optional>
#include <string_view>

namespace platform {

// What a change to the door's directory would meet, answered without
// making it, for the account a run there works as: what a preview of a
// run that changes nothing asks where the run would create, remove or
// write. The night itself never asks: it makes the change and meets the
// refusal.
class DirectoryQuestions {
public:
    virtual ~DirectoryQuestions() = default;

    // Why `name` could not now be created in, or removed from, the
    // directory by that account (the system's error number), or nothing
    // when it could.
    virtual std::optional<int> changeRefused(std::string_view name) = 0;
    // Why the existing file `name` could not now be opened for writing by
    // that account (ENOENT when nothing has the name), or nothing when it
    // could. A preview opens files read only and asks this instead.
    virtual std::optional<int> writeRefused(std::string_view name) = 0;
};

} // namespace platform
