/*
 * Walks a path from the root by holding each directory open and looking up the next name relative
 * to it, so that a rename meanwhile cannot redirect the steps already taken. Names still to visit
 * wait in a queue, and a symbolic link's text is spliced in at its front. The walk ends in a
 * descriptor the caller owns or in a problem, and carries the first way found in which another
 * account could change the path. A further check walks the current directory's path and confirms
 * that it ends where the run is.
 */
#include "platform/posix_door_path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_directory_writers.h"

namespace platform {

namespace {

// More links than this on one path is a loop, as the kernel counts.
constexpr int linkLimit = 40;

std::string accountName(uid_t uid)
{
    // The name is copied at once, since later account lookups may overwrite the record.
    const passwd *account = ::getpwuid(uid);
    return account != nullptr ? std::string(account->pw_name) : "uid " + std::to_string(uid);
}

void appendParts(std::deque<std::string> &parts, const std::string &path, bool atFront)
{
    // Empty pieces are dropped: "a//b/" gives a and b. They are gathered first and inserted as one
    // block, because pushing them one by one at the front would reverse them.
    std::deque<std::string> found;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start)
            found.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (atFront)
        parts.insert(parts.begin(), found.begin(), found.end());
    else
        parts.insert(parts.end(), found.begin(), found.end());
}

// How another account could change the entry `entry` of the directory
// `holderFd` (whose status is `holder`, shown as `holderPath`): by owning
// the directory, or by writing it, unless a sticky bit keeps root's entry
// root's.
std::optional<std::string> changedBy(int holderFd, const struct stat &holder, const struct stat &entry,
                                     const std::string &holderPath)
{
    const std::string shown = holderPath.empty() ? "/" : holderPath;
    // The owner is judged first because nonRootWriter expects a directory that belongs to root.
    if (holder.st_uid != 0)
        return shown + " belongs to " + accountName(holder.st_uid);
    // This names the held directory itself, so the ACL read is its own even if its path has
    // changed since.
    const std::string self = "/proc/self/fd/" + std::to_string(holderFd);
    const auto writer = nonRootWriter(self, holder);
    // With /tmp owned by root at mode 1777, an entry of root's passes, while a user's entry there
    // is reported.
    if (writer && !((holder.st_mode & S_ISVTX) != 0 && entry.st_uid == 0))
        return shown + " is writable by non-root users (" + *writer + ")";
    return std::nullopt;
}

// Takes over `fd` and closes it. Callers build the problem text from errno in the argument, so the
// close cannot disturb it.
DoorPath failed(int fd, std::string problem)
{
    if (fd >= 0)
        ::close(fd);
    return {-1, std::move(problem), std::nullopt};
}

std::string reason(const std::string &where, int error)
{
    return (where.empty() ? "/" : where) + ": " + std::strerror(error);
}

} // namespace

std::string currentDirectoryPath()
{
    struct stat here {};
    struct stat named {};
    const char *pwd = std::getenv("PWD");
    if (pwd != nullptr && pwd[0] == '/' && ::stat(".", &here) == 0 && ::stat(pwd, &named) == 0 &&
        here.st_dev == named.st_dev && here.st_ino == named.st_ino)
        return pwd;
    char path[PATH_MAX];
    return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string();
}

DoorPath walkDoorPath(const std::string &path)
{
    // Must come before path.front(), which is undefined on an empty string.
    if (path.empty())
        return failed(-1, "an empty path names no directory");
    const std::string base = path.front() == '/' ? std::string() : currentDirectoryPath();
    if (path.front() != '/' && base.empty())
        return failed(-1, "the current directory's path cannot be told");
    std::deque<std::string> parts;
    appendParts(parts, path.front() == '/' ? path : base + "/" + path, false);
    int current = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
        return failed(-1, reason("/", errno));
    std::string walked;
    std::optional<std::string> other;
    int links = 0;
    // The status of `current`, taken when it was reached.
    struct stat holder {};
    if (::fstat(current, &holder) != 0)
        return failed(current, reason("/", errno));
    while (!parts.empty()) {
        const std::string part = parts.front();
        parts.pop_front();
        if (part == ".")
            continue;
        const std::string here = walked + "/" + part;
        // O_PATH with O_NOFOLLOW yields the link itself, so its owner and text are read from one
        // object.
        const int next = ::openat(current, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat entry {};
        if (next < 0 || ::fstat(next, &entry) != 0) {
            const int error = errno;
            if (next >= 0)
                ::close(next);
            return failed(current, reason(here, error));
        }
        // Each directory is judged as the holder of the next name, so the last one's own mode is
        // not judged here. The first finding is kept.
        if (!other && part != "..")
            other = changedBy(current, holder, entry, walked);
        if (S_ISLNK(entry.st_mode)) {
            // Another account's link never decides where the run works.
            if (entry.st_uid != 0 && entry.st_uid != ::geteuid()) {
                ::close(next);
                return failed(current, here + " is a symbolic link of " + accountName(entry.st_uid) +
                                           ", another account (not followed)");
            }
            // Root's link passes silently; the running account's own is followed but reported when
            // that account is not root.
            if (!other && entry.st_uid != 0)
                other = here + " is a symbolic link of " + accountName(entry.st_uid);
            char text[PATH_MAX];
            const ssize_t length = ::readlinkat(next, "", text, sizeof text);
            const int error = errno;
            ::close(next);
            // A length that fills the buffer may be a cut-off text, so it counts as too long.
            if (length < 0 || static_cast<std::size_t>(length) >= sizeof text)
                return failed(current, reason(here, length < 0 ? error : ENAMETOOLONG));
            // Counted over the whole walk: the 40th link is still followed and the 41st fails,
            // which also ends a loop that keeps refilling the queue.
            if (++links > linkLimit)
                return failed(current, reason(here, ELOOP));
            const std::string target(text, static_cast<std::size_t>(length));
            // At /srv, a link to "bbs/main" with "x" still waiting leaves bbs, main, x. A relative
            // target is looked up from the directory holding the link, so `current`, `holder` and
            // `walked` stay as they are.
            appendParts(parts, target, true);
            if (!target.empty() && target.front() == '/') {
                ::close(current);
                current = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (current < 0 || ::fstat(current, &holder) != 0)
                    return failed(current, reason("/", errno));
                walked.clear();
            }
            continue;
        }
        // O_PATH opens an entry of whatever type, so the type is tested here, for the last name
        // too.
        if (!S_ISDIR(entry.st_mode)) {
            ::close(next);
            return failed(current, reason(here, ENOTDIR));
        }
        ::close(current);
        // These three describe the same directory and must change together, or the next entry is
        // judged against the wrong holder.
        current = next;
        holder = entry;
        walked = here;
    }
    return {current, {}, other};
}

std::optional<std::string> currentPathWriter()
{
    const std::string path = currentDirectoryPath();
    if (path.empty())
        return "the current directory's path cannot be told";
    const DoorPath door = walkDoorPath(path);
    // A path that cannot be walked is answered like one another account can change; nothing is
    // returned only when the walk succeeds, ends in the run's directory and found no finding.
    if (door.fd < 0)
        return door.problem;
    struct stat reached {};
    struct stat here {};
    const bool same = ::fstat(door.fd, &reached) == 0 && ::stat(".", &here) == 0 && reached.st_dev == here.st_dev &&
                      reached.st_ino == here.st_ino;
    ::close(door.fd);
    if (!same)
        return path + " no longer leads to the directory the run is in";
    return door.other;
}

} // namespace platform
