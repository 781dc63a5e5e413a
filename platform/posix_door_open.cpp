#include "platform/posix_door_open.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// There is no errno for "not a regular file"; EINVAL stands for it.
int notRegular(const struct stat &status)
{
    return S_ISDIR(status.st_mode) ? EISDIR : S_ISLNK(status.st_mode) ? ELOOP : EINVAL;
}

bool forWriting(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_TRUNC | O_APPEND)) != 0;
}

// Whether the open file `fd`, which its status says has more than one
// name, really has: a FUSE file system may still give the count of a
// moment ago (the run's own temporary, linked in and unlinked), so the
// count is asked of the file system itself.
bool hasSecondName(int fd)
{
    struct statx now {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_NLINK, &now) != 0 ||
        (now.stx_mask & STATX_NLINK) == 0)
        return true;
    return now.stx_nlink > 1;
}

// Opens `path` (following links at its end when `follow`) only when it is
// the regular file `looked` that stat found: O_NONBLOCK keeps a read-only
// open of a FIFO put there in between from waiting (one for reading and
// writing never waits), and the check after the open closes it again. A
// file to be written must have no other name.
int openLookedAt(const std::string &path, const struct stat &looked, int flags, bool follow, const PosixCalls &calls,
                 struct stat *openedStatus = nullptr)
{
    if (!S_ISREG(looked.st_mode)) {
        errno = notRegular(looked);
        return -1;
    }
    const bool readOnly = (flags & O_ACCMODE) == O_RDONLY;
    const int fd = calls.openExisting(path.c_str(), flags | (readOnly ? O_NONBLOCK : 0) | O_CLOEXEC | O_NOCTTY |
                                                        (follow ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return -1;
    struct stat opened {};
    const bool examined = calls.fstat(fd, &opened) == 0;
    const bool same = examined && opened.st_dev == looked.st_dev && opened.st_ino == looked.st_ino;
    const bool secondName = same && forWriting(flags) && opened.st_nlink > 1 && hasSecondName(fd);
    if (!same || secondName) {
        const int reason = !examined ? errno : secondName ? EMLINK : EAGAIN;
        ::close(fd);
        errno = reason;
        return -1;
    }
    // On a regular file the flag means nothing; cleared so it never will.
    // F_SETFL takes only the status flags, of which these are all it had.
    if (readOnly)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (openedStatus != nullptr)
        *openedStatus = opened;
    return fd;
}

// Where the link `linkFd` (opened with O_PATH) points, as a path from the
// current directory; the link's text cannot change once it is made.
bool linkTarget(int linkFd, const std::string &folder, std::string &target)
{
    char text[PATH_MAX];
    const ssize_t length = ::readlinkat(linkFd, "", text, sizeof text);
    if (length < 0)
        return false;
    if (static_cast<std::size_t>(length) >= sizeof text) {
        errno = ENAMETOOLONG;
        return false;
    }
    target.assign(text, static_cast<std::size_t>(length));
    if (target.empty()) {
        errno = ENOENT;
        return false;
    }
    if (target.front() != '/')
        target = folder + "/" + target;
    return true;
}

} // namespace

int openRegularFile(const std::string &path, int flags, const PosixCalls &calls)
{
    struct stat looked {};
    if (::fstatat(AT_FDCWD, path.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    return openLookedAt(path, looked, flags, false, calls);
}

int openDoorFile(const std::string &folder, const std::string &name, int flags, const PosixCalls &calls,
                 struct stat *opened)
{
    const std::string path = folder + "/" + name;
    // A look at the name alone: what it finds is opened only if it is a
    // regular file, and checked to be the one looked at.
    struct stat status {};
    if (calls.lookAt(path.c_str(), &status) != 0)
        return -1;
    if (!S_ISLNK(status.st_mode))
        return openLookedAt(path, status, flags, false, calls, opened);
    // A link: held, so that its owner and its text are those of one and
    // the same link.
    const int entry = calls.openExisting(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0)
        return -1;
    if (calls.fstat(entry, &status) != 0 || !S_ISLNK(status.st_mode)) {
        const int reason = S_ISLNK(status.st_mode) ? errno : EAGAIN;
        ::close(entry);
        errno = reason;
        return -1;
    }
    std::string target;
    const bool own = status.st_uid == ::geteuid();
    const bool read = own && linkTarget(entry, folder, target);
    const int reason = !own ? ELOOP : errno;
    ::close(entry);
    if (!read) {
        errno = reason;
        return -1;
    }
    // The owner's link: its target's own links are the owner's choice too.
    struct stat looked {};
    if (::stat(target.c_str(), &looked) != 0)
        return -1;
    return openLookedAt(target, looked, flags, true, calls, opened);
}

} // namespace platform
