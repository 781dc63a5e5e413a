/*
 * Puts the terminal back using only state stored beforehand, so it can run from a signal handler:
 * the saved modes go to the keyboard's descriptor, and held output, line end and colour reset to
 * the screen's.
 */
#include "platform/posix_terminal_restore.h"

#include <atomic>
#include <string_view>

#include "platform/posix_write_all.h"

namespace platform {

void TerminalRestore::saveModes(int fd, const termios &modes)
{
    keysFd_ = fd;
    saved_ = modes;
    // The handler must never see the flag before the modes it guards.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    modesSaved_ = 1;
}

void TerminalRestore::restoreModes() noexcept
{
    if (modesSaved_)
        ::tcsetattr(keysFd_, TCSANOW, &saved_);
}

void TerminalRestore::endScreen() noexcept
{
    if (screenFd_ < 0)
        return;
    HeldOutput *held = held_;
    if (held != nullptr) {
        const std::sig_atomic_t begin = held->begin;
        const std::sig_atomic_t end = held->end;
        if (end > begin)
            writeAllTo(screenFd_, std::string_view(held->bytes + begin, static_cast<std::size_t>(end - begin)));
        // Counts as written even if the write failed, so a second call does not send the same
        // bytes again.
        held->begin = end;
    }
    if (lineOpen_)
        writeAllTo(screenFd_, "\n");
    lineOpen_ = 0;
    writeAllTo(screenFd_, "\x1b[0m");
}

} // namespace platform
