#pragma once

#include <csignal>
#include <termios.h>

namespace platform {

// What has to be put back on the terminal when the program ends, however
// it ends: the keyboard's modes from before raw mode, and on the screen an
// unfinished line and the colours. Plain fields and async-signal-safe
// calls only, so that a termination signal's handler can act on it.
class TerminalRestore {
public:
    // The terminal console's descriptor (none when output is redirected),
    // and whether its last line is unfinished.
    void setScreen(int fd) { screenFd_ = fd; }
    void setLineOpen(bool open) { lineOpen_ = open ? 1 : 0; }

    // The keyboard's modes as they were before raw mode was set.
    void saveModes(int fd, const termios &modes);
    bool modesSaved() const { return modesSaved_ != 0; }

    // Puts the saved modes back, if any were saved.
    void restoreModes() noexcept;
    // Ends an unfinished line and resets the attributes.
    void endScreen() noexcept;
    void restoreAll() noexcept
    {
        restoreModes();
        endScreen();
    }

private:
    int screenFd_ = -1;
    volatile std::sig_atomic_t lineOpen_ = 0;
    int keysFd_ = -1;
    termios saved_{};
    volatile std::sig_atomic_t modesSaved_ = 0;
};

} // namespace platform
