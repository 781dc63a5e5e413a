#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/posix_identity.h"

namespace platform {

// The real console, keyboard, clock, current directory and signals. Made
// once at the start of main: it reopens closed descriptors 0 to 2 on
// /dev/null, ignores SIGPIPE, and restores the terminal on every way out.
// Started as root, it first takes the identity of the directory's owner
// (see posix_identity.h).
class PosixHost {
public:
    // Whether the program runs on the board's clock (KESTLE_CLOCK, with its
    // years read as KESTLE_YEARS says) or the host's.
    enum class ClockUse { host, board };

    // `directory`: the door's directory as the command line named it
    // (--directory), which the run moves into, reached by walkDoorPath;
    // without it, the current directory.
    explicit PosixHost(ClockUse clock = ClockUse::host, const std::optional<std::string> &directory = std::nullopt);
    ~PosixHost();
    PosixHost(const PosixHost &) = delete;
    PosixHost &operator=(const PosixHost &) = delete;

    Host &host();

    // Why the program must not run here (to follow its name on standard
    // error, with exit status 1): the named directory could not be
    // reached, or root was refused; nothing when it may.
    const std::optional<std::string> &startRefusal() const;
    // Whether the run works as root: started so, in a directory where root
    // keeps root.
    bool keepsRoot() const;
    // The directory owner's identity, when root took it at the start.
    const std::optional<TakenIdentity> &takenIdentity() const;
    // Why KESTLE_CLOCK or KESTLE_YEARS holds no valid setting, when one does
    // not; the program then ends at once as for a usage error, and never
    // takes root's identity.
    const std::optional<std::string> &clockProblem() const;

private:
    struct Parts;
    std::optional<std::string> clockProblem_;
    IdentityOutcome identity_;
    std::unique_ptr<Parts> parts_;
};

} // namespace platform
