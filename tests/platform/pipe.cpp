/*
 * Owns both ends of a kernel pipe and reads it back either as far as bytes have arrived or through
 * to end of file. Both ways consume what they return.
 */
#include "tests/platform/pipe.h"

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace platform_tests {

Pipe::Pipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    read_ = fds[0];
    write_ = fds[1];
}

Pipe::~Pipe()
{
    closeWriteEnd();
    ::close(read_);
}

void Pipe::write(const std::string &bytes) const
{
    if (::write(write_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("pipe write failed");
}

void Pipe::closeWriteEnd()
{
    // The -1 left below keeps the destructor from closing the descriptor again after drain().
    if (write_ >= 0)
        ::close(write_);
    write_ = -1;
}

std::string Pipe::available() const
{
    return readAvailable(read_);
}

std::string Pipe::drain()
{
    closeWriteEnd();
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(read_, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

std::string readAvailable(int fd)
{
    // Non-blocking, an empty pipe ends the loop instead of stalling it; the old flags return
    // afterwards so drain() can wait.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::fcntl(fd, F_SETFL, flags);
    return out;
}

} // namespace platform_tests
