#pragma once

#include <string>
#include <string_view>

#include "common/program_end.h"
#include "platform/host.h"

namespace common {

// One run at a time per door directory: holds the directory's lock for the
// lifetime of the object. When another run holds it, says so once on
// standard error and waits for it up to 60 seconds; then ends the program
// with status 1, having touched no file. A directory that cannot be locked
// at all (a file system without locks) is worked on as before, with a
// warning among the run's `messages`, which a monitor's report counts.
class DirectoryHold {
public:
    DirectoryHold(platform::Host &host, ProgramMessages &messages);
    ~DirectoryHold();
    DirectoryHold(const DirectoryHold &) = delete;
    DirectoryHold &operator=(const DirectoryHold &) = delete;

    static constexpr int waitMilliseconds = 60000;
    static constexpr int retryMilliseconds = 500;

private:
    platform::Host &host_;
    bool taken_ = false;
};

} // namespace common
