#include "platform/posix_stream_keyboard.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

int StreamKeyboard::readKey()
{
    console_.flush();
    for (;;) {
        // One byte at a time: what follows the answers stays unread.
        unsigned char byte = 0;
        const ssize_t n = ::read(fd_, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return endOfInput;
        const bool wasAfterReturn = afterReturn_;
        afterReturn_ = byte == '\r';
        if (byte == '\n' && wasAfterReturn)
            continue;
        if (byte == '\n' || byte == '\r')
            return 13;
        return byte;
    }
}

} // namespace platform
