/*
 * Gives tests a real terminal: bytes written by type() arrive as input on the terminal side, and
 * what a program prints there is read back by shown(). The constructor arms an alarm that ends a
 * hung test. There is one alarm per process, so destroying one object also cancels the timer of
 * another still alive.
 */
#include "tests/platform/pseudo_terminal.h"

#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <unistd.h>

#include "tests/platform/pipe.h"

namespace platform_tests {

PseudoTerminal::PseudoTerminal()
{
    if (::openpty(&keys_, &terminal_, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    ::fcntl(keys_, F_SETFD, FD_CLOEXEC);
    ::fcntl(terminal_, F_SETFD, FD_CLOEXEC);
    // A key that never comes would block the test for good: end it instead.
    ::alarm(20);
}

PseudoTerminal::~PseudoTerminal()
{
    hangUp();
    ::close(terminal_);
    ::alarm(0);
}

void PseudoTerminal::type(const std::string &bytes) const
{
    if (::write(keys_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("typing failed");
}

std::string PseudoTerminal::shown() const
{
    return readAvailable(keys_);
}

void PseudoTerminal::hangUp()
{
    if (keys_ >= 0)
        ::close(keys_);
    // The destructor hangs up again; -1 keeps it from closing a number since reused.
    keys_ = -1;
}

termios PseudoTerminal::modes() const
{
    termios modes{};
    ::tcgetattr(terminal_, &modes);
    return modes;
}

bool sameModes(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

} // namespace platform_tests
