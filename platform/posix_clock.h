#pragma once

#include <ctime>

#include "platform/clock.h"
#include "platform/clock_setting.h"

namespace platform {

// The system clock in local time, as the board's clock setting shifts it.
// Reads and sleeps only through the C library's ordinary calls, so that
// libfaketime can still date and speed a run.
class PosixClock : public Clock {
public:
    // A starting instant runs on from the moment the clock is made.
    explicit PosixClock(ClockSetting setting = {}, YearWindow years = {});

    DateTime now() override;
    bool isSet() const override { return setting_.kind != ClockSetting::Kind::host; }
    YearWindow yearWindow() const override { return years_; }
    std::int64_t systemSeconds() override;
    void sleepMilliseconds(int milliseconds) override;

private:
    const ClockSetting setting_;
    const YearWindow years_;
    const std::time_t setAt_;
};

// KESTLE_CLOCK, read from the environment.
ClockSettingRead readClockSettingFromEnvironment();
// KESTLE_YEARS, read from the environment.
YearWindowRead readYearWindowFromEnvironment();

} // namespace platform
