#pragma once

#include "platform/clock.h"

namespace platform {

// The system clock in local time. Reads and sleeps only through the C
// library's ordinary calls, so that libfaketime can date and speed a run.
class PosixClock : public Clock {
public:
    DateTime now() override;
    std::int64_t systemSeconds() override;
    void sleepMilliseconds(int milliseconds) override;
};

} // namespace platform
