#include "platform/posix_terminal_keyboard.h"

#include <cerrno>
#include <unistd.h>

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr cc_t shortWaitTenths = 2;

bool isContinuation(int byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

} // namespace

TerminalKeyboard::TerminalKeyboard(int fd, Console &console, TerminalRestore &restore)
    : fd_(fd), console_(console), restore_(restore)
{
}

TerminalKeyboard::~TerminalKeyboard()
{
    if (raw_)
        restore_.restoreModes();
}

void TerminalKeyboard::enterRawMode()
{
    termios saved{};
    if (::tcgetattr(fd_, &saved) != 0)
        return;
    // Saved before the change, so that a signal arriving in between finds
    // what to put back.
    restore_.saveModes(fd_, saved);
    rawModes_ = saved;
    rawModes_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    rawModes_.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
    // Output processing stays on: a line end still returns the carriage.
    rawModes_.c_cc[VMIN] = 1;
    rawModes_.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: keys typed ahead are kept.
    raw_ = ::tcsetattr(fd_, TCSANOW, &rawModes_) == 0;
}

void TerminalKeyboard::setShortWait(bool on)
{
    if (!raw_ || shortWait_ == on)
        return;
    rawModes_.c_cc[VMIN] = on ? 0 : 1;
    rawModes_.c_cc[VTIME] = on ? shortWaitTenths : 0;
    if (::tcsetattr(fd_, TCSANOW, &rawModes_) == 0)
        shortWait_ = on;
}

int TerminalKeyboard::readByte()
{
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(fd_, &byte, 1);
        if (n == 1)
            return byte;
        if (n < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

// The next byte of a sequence already begun: it comes at once or not at all.
int TerminalKeyboard::nextByte()
{
    setShortWait(true);
    return readByte();
}

int TerminalKeyboard::readKey()
{
    int byte = pending_;
    pending_ = -1;
    if (byte < 0) {
        console_.flush();
        if (!raw_)
            enterRawMode();
        setShortWait(false);
        byte = readByte();
        if (byte < 0)
            return endOfInput;
    }
    int key = byte;
    if (byte == 127 || byte == 8)
        key = 8;
    else if (byte == 27)
        key = afterEscape();
    else if (byte >= 0x80)
        key = character(byte);
    setShortWait(false);
    return key;
}

int TerminalKeyboard::afterEscape()
{
    const int next = nextByte();
    if (next < 0)
        return 27;
    if (next == 'O') {
        nextByte();
        return 0;
    }
    if (next != '[') {
        // Esc, then a key of its own (Alt with a key sends this too).
        pending_ = next;
        return 27;
    }
    // Control sequence: parameters and intermediates up to the final byte.
    int byte = nextByte();
    if (byte == '[') {
        // The Linux console's function keys: ESC [ [ A to ESC [ [ E.
        nextByte();
        return 0;
    }
    while (byte >= 0 && (byte < 0x40 || byte > 0x7E))
        byte = nextByte();
    return 0;
}

int TerminalKeyboard::character(int lead)
{
    int more = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        code = static_cast<char32_t>(lead & 0x1F);
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        code = static_cast<char32_t>(lead & 0x0F);
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        code = static_cast<char32_t>(lead & 0x07);
    } else {
        return 0; // not the start of a UTF-8 character
    }
    for (int i = 0; i < more; ++i) {
        const int byte = nextByte();
        if (!isContinuation(byte)) {
            if (byte >= 0)
                pending_ = byte;
            return 0;
        }
        code = (code << 6) | static_cast<char32_t>(byte & 0x3F);
    }
    return cp437HighCode(code);
}

} // namespace platform
