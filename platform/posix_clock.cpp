#include "platform/posix_clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

DateTime PosixClock::now()
{
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr)
        return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::int64_t PosixClock::systemSeconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

void PosixClock::sleepMilliseconds(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal that was only recorded (a critical section) must not cut
    // the wait short.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

} // namespace platform
