#pragma once

#include <csignal>
#include <cstddef>
#include <termios.h>

namespace platform {

// Screen output held back so that it reaches the terminal in large
// pieces. The console fills `bytes` and then publishes the new `end`; it
// writes out with termination signals blocked, moving `begin`. So whatever
// lies between `begin` and `end` is complete and not yet written, and a
// termination signal's handler can write it out first.
struct HeldOutput {
    static constexpr std::size_t capacity = 65536;
    char bytes[capacity];
    volatile std::sig_atomic_t begin = 0;
    volatile std::sig_atomic_t end = 0;
};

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
    // The console's held output, if any, which is written out before the
    // screen is ended.
    void setHeldOutput(HeldOutput *held) { held_ = held; }

    // The keyboard's modes as they were before raw mode was set.
    void saveModes(int fd, const termios &modes);

    // Puts the saved modes back, if any were saved.
    void restoreModes() noexcept;
    // Writes out what is held, then ends an unfinished line and resets
    // the attributes.
    void endScreen() noexcept;
    void restoreAll() noexcept
    {
        restoreModes();
        endScreen();
    }

private:
    int screenFd_ = -1;
    HeldOutput *volatile held_ = nullptr;
    volatile std::sig_atomic_t lineOpen_ = 0;
    int keysFd_ = -1;
    termios saved_{};
    volatile std::sig_atomic_t modesSaved_ = 0;
};

} // namespace platform
