/*
 * Fills the PosixCalls table with the real system calls and gives out one shared, constant copy of
 * it. Calls that the build's headers do not offer fail with ENOSYS, as an old kernel's would, so
 * callers need only one fallback path. writeAllBy goes through whichever table it is given, so it
 * works on a replaced one too.
 */
#include "platform/posix_calls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

int renameNoReplace(const char *from, const char *to)
{
#ifdef RENAME_NOREPLACE
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    (void)from;
    (void)to;
    // PosixDirectory::linkNamed takes ENOSYS as leave to check the name itself and use plain
    // rename.
    errno = ENOSYS;
    return -1;
#endif
}

int startWriteBack(int fd, off_t offset, off_t length)
{
#ifdef SYNC_FILE_RANGE_WRITE
    return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)offset;
    (void)length;
    errno = ENOSYS;
    return -1;
#endif
}

PosixCalls makeRealCalls()
{
    PosixCalls calls;
    calls.open = [](const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.lookAt = [](const char *path, struct stat *status) {
        return ::fstatat(AT_FDCWD, path, status, AT_SYMLINK_NOFOLLOW);
    };
    calls.openExisting = [](const char *path, int flags) { return ::open(path, flags); };
    calls.fstat = [](int fd, struct stat *status) { return ::fstat(fd, status); };
    calls.linkat = ::linkat;
    calls.link = ::link;
    calls.renameNoReplace = renameNoReplace;
    calls.rename = ::rename;
    calls.unlink = ::unlink;
    calls.pwrite = ::pwrite;
    calls.write = ::write;
    calls.ftruncate = ::ftruncate;
    calls.openDirectory = ::opendir;
    calls.fsync = ::fsync;
    calls.startWriteBack = startWriteBack;
    return calls;
}

} // namespace

std::shared_ptr<const PosixCalls> realPosixCalls()
{
    static const auto real = std::make_shared<const PosixCalls>(makeRealCalls());
    return real;
}

bool writeAllBy(const PosixCalls &calls, int fd, std::string_view bytes)
{
    const char *next = bytes.data();
    std::size_t left = bytes.size();
    // Empty input succeeds without a call.
    while (left > 0) {
        const ssize_t written = calls.write(fd, next, left);
        if (written < 0) {
            // Nothing was written before the interruption, so the same bytes are tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            // Clears any older errno, so that the caller can tell this case apart;
            // PosixDirectory::fill reports it as ENOSPC.
            errno = 0;
            return false;
        }
        // If 4 of 10 bytes went out, the next call starts at the fifth with 6 left.
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace platform
