/*
 * Reads the host's local time and passes it, with the seconds since construction, to
 * boardDateTime, which applies the clock setting. systemSeconds bypasses that setting. The two
 * environment readers only fetch the text and leave its reading to the setting's own functions.
 */
#include "platform/posix_clock.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace platform {

PosixClock::PosixClock(ClockSetting setting, YearWindow years)
    : setting_(setting), years_(years), setAt_(std::time(nullptr))
{
}

DateTime PosixClock::now()
{
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr)
        return {};
    // tm counts years from 1900 and months from 0: 95 and 11 become 1995 and 12.
    const DateTime host{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
    return boardDateTime(setting_, host, static_cast<std::int64_t>(seconds - setAt_));
}

std::int64_t PosixClock::systemSeconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

void PosixClock::sleepMilliseconds(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep writes the unslept rest back here.
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal that was only recorded (a critical section) must not cut
    // the wait short.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

ClockSettingRead readClockSettingFromEnvironment()
{
    const char *value = std::getenv("KESTLE_CLOCK");
    // An unset variable goes on as nullopt, distinct from one set to nothing.
    return readClockSetting(value ? std::optional<std::string_view>(value) : std::nullopt);
}

} // namespace platform

namespace platform {

YearWindowRead readYearWindowFromEnvironment()
{
    const char *value = std::getenv("KESTLE_YEARS");
    return readYearWindow(value ? std::optional<std::string_view>(value) : std::nullopt);
}

} // namespace platform
