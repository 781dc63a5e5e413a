#pragma once

#include <cstddef>
#include <dirent.h>
#include <functional>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// The system calls through which PosixDirectory and PosixFile change the
// directory, each replaceable, so that a test can run them as a file system
// without O_TMPFILE, hard links or RENAME_NOREPLACE answers, or stop a run
// at any one of them. Of the calls that only look, those of the look at a
// door file and the check after its open are here too, so that a test can
// change the file between them, and the listing of the directory, so that
// a test can count the passes over it; the others (stat, read, readdir)
// are made directly: they have no fallback and change nothing.
struct PosixCalls {
    // Creates files, and asks for an O_TMPFILE, which FUSE, CIFS, NFS and
    // 9p refuse (EOPNOTSUPP, EISDIR or EINVAL).
    std::function<int(const char *path, int flags, mode_t mode)> open;
    // The look at an existing door file's name, not following a link.
    std::function<int(const char *path, struct stat *status)> lookAt;
    // Opens an existing door file for its reads and writes, or a link
    // under its name as O_PATH, to read it. Changes nothing.
    std::function<int(const char *path, int flags)> openExisting;
    // What a held link is, and whether the open reached the file looked at.
    std::function<int(int fd, struct stat *status)> fstat;
    // Gives the O_TMPFILE its name through /proc; refused where there are
    // no links.
    std::function<int(int fromDir, const char *from, int toDir, const char *to, int flags)> linkat;
    // Gives the named temporary its name; refused where there are no hard
    // links (EPERM, EOPNOTSUPP).
    std::function<int(const char *from, const char *to)> link;
    // The rename that replaces nothing, for file systems without hard links;
    // older kernels and some file systems refuse it (EINVAL, ENOSYS).
    std::function<int(const char *from, const char *to)> renameNoReplace;
    // Puts a new file over the old in one step, and the last fallback.
    std::function<int(const char *from, const char *to)> rename;
    // Removes names: a stale temporary, a deleted file.
    std::function<int(const char *path)> unlink;
    // The bytes of every change, at a place or at the end.
    std::function<ssize_t(int fd, const void *bytes, std::size_t length, off_t offset)> pwrite;
    std::function<ssize_t(int fd, const void *bytes, std::size_t length)> write;
    // Cuts a failed write back off.
    std::function<int(int fd, off_t length)> ftruncate;
    // Lists the directory, for a name not found under its lower-case
    // spelling. Changes nothing.
    std::function<DIR *(const char *path)> openDirectory;
    // Every flush of a file or of the directory.
    std::function<int(int fd)> fsync;
    // Starts a large file's writing to the disk early (sync_file_range), so
    // that its flush at the end has little left to wait for.
    std::function<int(int fd, off_t offset, off_t length)> startWriteBack;
};

// The real system calls, which every program uses.
std::shared_ptr<const PosixCalls> realPosixCalls();

// Writes all of `bytes` to `fd` by `calls.write`, through interrupted and
// short writes; errno on failure (0 when the write took nothing).
bool writeAllBy(const PosixCalls &calls, int fd, std::string_view bytes);

} // namespace platform
