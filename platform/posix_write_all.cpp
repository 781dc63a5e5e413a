/*
 * Repeats write(2) from where the last call stopped until nothing is left; an empty view succeeds
 * without a call.
 */
#include "platform/posix_write_all.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

bool writeAllTo(int fd, std::string_view bytes) noexcept
{
    const char *next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // No progress and no errno to judge by: trying again could loop for ever.
        if (written == 0)
            return false;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace platform
