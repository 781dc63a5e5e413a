#include "platform/posix_directory_lock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

PosixDirectoryLock::PosixDirectoryLock(std::string folder) : folder_(std::move(folder)) {}

PosixDirectoryLock::~PosixDirectoryLock()
{
    release();
}

DirectoryLock::Attempt PosixDirectoryLock::tryTake()
{
    if (fd_ < 0) {
        // Read-only is enough for flock, and opens a directory the run may
        // not write.
        fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            reason_ = std::strerror(errno);
            return Attempt::failed;
        }
    }
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        if (error == EWOULDBLOCK)
            return Attempt::held;
        reason_ = std::strerror(error);
        return Attempt::failed;
    }
    return Attempt::taken;
}

void PosixDirectoryLock::release()
{
    if (fd_ < 0)
        return;
    // Unlocked explicitly: a copy of the descriptor in a child would keep
    // the lock past the close.
    (void)::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

std::string PosixDirectoryLock::where() const
{
    char resolved[PATH_MAX];
    if (::realpath(folder_.c_str(), resolved) != nullptr)
        return resolved;
    return folder_;
}

} // namespace platform
