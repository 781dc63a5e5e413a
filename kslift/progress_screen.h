#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host.h"

namespace kslift {

// The upgrade's two screens: the title, then the progress screen on which
// the run reports why it refuses or how far it has come.
class ProgressScreen {
public:
    explicit ProgressScreen(platform::Host &host) : host_(host) {}

    void showTitle();
    // Rows 1 to 4 of the progress screen; the cursor waits on row 4 at
    // column 9.
    void writeHead();

    // Fixed by the door: each refusal shows its message for 5 s; the run
    // then ends.
    void refuseNotFound(std::string_view fileName);
    void refuseSecondRun();
    void refuseUserDiskError();

    void startUsers();
    void showUserCounter(std::int64_t count);
    // Row 6: "Converting Messages... " and the running total at column 32.
    void startMessages();
    void showMessageTotal(std::int64_t total);
    void endMessages();
    // Row 8: "Finished." or "Disk Error! ".
    void writeOutcome(bool complete);

private:
    platform::Host &host_;
    // What row 6 shows at column 32; 0 while nothing is shown.
    std::int64_t shownTotal_ = 0;
};

} // namespace kslift
