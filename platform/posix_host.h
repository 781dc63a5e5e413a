#pragma once

#include <memory>

#include "platform/host.h"

namespace platform {

// The real console, keyboard, clock, current directory and signals. Made
// once at the start of main: it reopens closed descriptors 0 to 2 on
// /dev/null, ignores SIGPIPE, and restores the terminal on every way out.
class PosixHost {
public:
    PosixHost();
    ~PosixHost();
    PosixHost(const PosixHost &) = delete;
    PosixHost &operator=(const PosixHost &) = delete;

    Host &host();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace platform
