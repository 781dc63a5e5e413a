#include "platform/posix_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

PosixFile::PosixFile(int fd, std::string name, bool appending, std::shared_ptr<const PosixCalls> calls,
                     std::optional<struct stat> statusAtOpen)
    : File(std::move(name)), calls_(std::move(calls)), fd_(fd), appending_(appending), statusAtOpen_(statusAtOpen)
{
}

bool PosixFile::status(struct stat &out, bool &used)
{
    // Every later call asks again, since the board may write meanwhile.
    const bool fromOpen = statusAtOpen_ && !written_ && !used && fd_ >= 0;
    used = true;
    if (fromOpen) {
        out = *statusAtOpen_;
        return true;
    }
    return fd_ >= 0 && ::fstat(fd_, &out) == 0;
}

PosixFile::~PosixFile()
{
    close();
}

std::int64_t PosixFile::size()
{
    struct stat now {};
    if (!status(now, openSizeUsed_)) {
        failed("read", fd_ < 0 ? EBADF : errno);
        return -1;
    }
    return static_cast<std::int64_t>(now.st_size);
}

std::int64_t PosixFile::readAt(std::int64_t offset, char *buffer, std::size_t length)
{
    if (fd_ < 0 || offset < 0) {
        failed("read", fd_ < 0 ? EBADF : EINVAL);
        return -1;
    }
    // A short read is not yet the end of the file: only 0 is.
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd_, buffer + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed("read", errno);
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

bool PosixFile::writeAt(std::int64_t offset, std::string_view bytes)
{
    written_ = true;
    // Linux's pwrite ignores the offset under O_APPEND; a write meant for a
    // place must not land at the end instead.
    if (fd_ < 0 || offset < 0 || appending_)
        return failed("write", fd_ < 0 ? EBADF : EINVAL);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            calls_->pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed("write", errno);
        }
        // A write that takes nothing and names no error: the disk is full.
        if (n == 0)
            return failed("write", ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
    if (unstartedBytes_ == 0) {
        unstartedFrom_ = offset;
        unstartedTo_ = end;
    }
    unstartedFrom_ = std::min(unstartedFrom_, offset);
    unstartedTo_ = std::max(unstartedTo_, end);
    unstartedBytes_ += static_cast<std::int64_t>(bytes.size());
    return startWriteBack();
}

bool PosixFile::append(std::string_view bytes)
{
    written_ = true;
    if (fd_ < 0 || !appending_)
        return failed("write", fd_ < 0 ? EBADF : EINVAL);
    // Each write(2) under O_APPEND lands wholly at the end of the moment; only
    // a short write (a full disk) leaves the rest for the next round.
    if (!writeAllBy(*calls_, fd_, bytes))
        return failed("write", errno != 0 ? errno : ENOSPC);
    return true;
}

bool PosixFile::truncate(std::int64_t size)
{
    written_ = true;
    if (fd_ < 0 || size < 0)
        return failed("write", fd_ < 0 ? EBADF : EINVAL);
    while (calls_->ftruncate(fd_, static_cast<off_t>(size)) != 0)
        if (errno != EINTR)
            return failed("write", errno);
    return true;
}

bool PosixFile::startWriteBack()
{
    // Enough to keep the disk busy, little enough for the cache.
    constexpr std::int64_t step = 8 * 1024 * 1024;
    if (unstartedBytes_ < step)
        return true;
    const std::int64_t from = unstartedFrom_;
    const std::int64_t length = unstartedTo_ - unstartedFrom_;
    unstartedBytes_ = 0;
    // Only starts the writing; the sync at the end still waits for it all.
    while (calls_->startWriteBack(fd_, static_cast<off_t>(from), static_cast<off_t>(length)) != 0) {
        if (errno == EINTR)
            continue;
        // A file system that cannot do it leaves the work to the sync; only
        // data already lost is a failure.
        if (errno == EIO || errno == ENOSPC)
            return failed("write", errno);
        return true;
    }
    return true;
}

std::optional<FileIdentity> PosixFile::identity()
{
    struct stat status {};
    if (!this->status(status, openIdentityUsed_))
        return std::nullopt;
    constexpr std::int64_t perSecond = 1000000000;
    FileIdentity out;
    out.device = static_cast<std::uint64_t>(status.st_dev);
    out.inode = static_cast<std::uint64_t>(status.st_ino);
    out.size = static_cast<std::int64_t>(status.st_size);
    out.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_sec) * perSecond + status.st_mtim.tv_nsec;
    out.changedNanoseconds = static_cast<std::int64_t>(status.st_ctim.tv_sec) * perSecond + status.st_ctim.tv_nsec;
    return out;
}

bool PosixFile::sync()
{
    if (fd_ < 0)
        return failed("write", EBADF);
    while (calls_->fsync(fd_) != 0)
        if (errno != EINTR)
            return failed("write", errno);
    return true;
}

bool PosixFile::close()
{
    if (fd_ < 0)
        return true;
    const int fd = fd_;
    fd_ = -1;
    // Not retried on EINTR: Linux has released the descriptor by then, and
    // the data written before may not have reached the disk. A failed close
    // of a file that was only read loses nothing.
    if (::close(fd) != 0 && written_)
        return failed("write", errno);
    return true;
}

} // namespace platform
