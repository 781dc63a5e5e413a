#pragma once

namespace platform {

struct DateTime {
    int year = 0;  // four digits
    int month = 0; // 1 to 12
    int day = 0;   // 1 to 31
    int hour = 0;  // 0 to 23
    int minute = 0;
};

// The local time of the system clock, and waits.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() = 0;
    virtual void sleepMilliseconds(int milliseconds) = 0;
};

} // namespace platform
