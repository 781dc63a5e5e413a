#include "platform/posix_directory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "platform/letter_case.h"
#include "platform/posix_door_open.h"
#include "platform/posix_file.h"
#include "platform/posix_night_access.h"

namespace platform {

namespace {

// Any kind of entry counts, a dangling link too: nothing may be created
// over it.
bool entryExists(const std::string &path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

constexpr int dataFileFlags = O_RDWR | O_CLOEXEC | O_NOCTTY;

// The temporary createWhole uses where the file system cannot make a file
// without a name: of the DOS form, like every other file of the door. Only
// the run that holds the directory uses it, so one found there is that of
// a stopped run.
constexpr std::string_view wholeTemporaryName = "ksweep.$$$";
constexpr mode_t newFileMode = 0666; // less the umask

// Whether the entry `path` may go for a temporary made afresh: a regular
// file, or a link (removing it leaves its target alone) that does not
// resolve to a FIFO, device, socket or directory, which is never replaced.
// errno when not.
bool replaceableTemporary(const std::string &path)
{
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0)
        return false;
    if (S_ISLNK(entry.st_mode)) {
        struct stat target {};
        if (::stat(path.c_str(), &target) != 0)
            return true; // dangling: nothing it names is touched
        entry = target;
    }
    if (S_ISREG(entry.st_mode))
        return true;
    errno = S_ISDIR(entry.st_mode) ? EISDIR : EINVAL;
    return false;
}

// The owner and mode of the file that `path` replaces: the regular file
// under the name, or the one the running account's own link there points
// at; a link of another account tells nothing.
bool statusToKeep(const std::string &path, struct stat &status)
{
    if (::lstat(path.c_str(), &status) != 0)
        return false;
    if (S_ISLNK(status.st_mode))
        return status.st_uid == ::geteuid() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    return S_ISREG(status.st_mode);
}

} // namespace

PosixDirectory::PosixDirectory(std::string folder, std::shared_ptr<const PosixCalls> calls)
    : folder_(std::move(folder)), calls_(std::move(calls))
{
}

std::string PosixDirectory::pathOf(const std::string &name) const
{
    return folder_ + "/" + name;
}

std::optional<std::string> PosixDirectory::resolve(std::string_view name) const
{
    const std::string wanted = lowered(name);
    if (wanted.empty())
        return std::nullopt;
    if (entryExists(pathOf(wanted)))
        return wanted;
    if (ownTemporaries_.count(wanted) != 0)
        return std::nullopt;
    if (const auto listed = listedSpellings_.find(wanted); listed != listedSpellings_.end()) {
        if (entryExists(pathOf(listed->second)))
            return listed->second;
        listedSpellings_.erase(listed);
    }
    DIR *dir = calls_->openDirectory(folder_.c_str());
    if (dir == nullptr)
        return std::nullopt;
    std::optional<std::string> first;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view found = entry->d_name;
        if (sameIgnoringAsciiCase(found, wanted) && (!first || found < *first))
            first = std::string(found);
    }
    ::closedir(dir);
    if (first)
        listedSpellings_[wanted] = *first;
    return first;
}

void PosixDirectory::giveToDirectoryOwner(int fd) const
{
    if (::geteuid() != 0)
        return;
    struct stat dir {};
    // Best effort: the file exists and holds its data either way.
    if (::stat(folder_.c_str(), &dir) == 0)
        (void)!::fchown(fd, dir.st_uid, dir.st_gid);
}

Opened PosixDirectory::openFound(std::string_view name, const std::string &found, int flags, Writes writes) const
{
    struct stat opened {};
    const int fd = openDoorFile(folder_, found, flags, *calls_, &opened);
    if (fd < 0)
        return {nullptr, {"open", std::string(name), errno}};
    return {std::make_unique<PosixFile>(fd, std::string(name), writes == Writes::atEnd, calls_, opened), {}};
}

Opened PosixDirectory::createFresh(std::string_view name, const std::string &spelled, int flags, Writes writes) const
{
    // Exclusive and not following: whatever took the name in the meantime,
    // a link above all, makes it fail rather than be written through.
    const int fd = calls_->open(pathOf(spelled).c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, newFileMode);
    if (fd < 0)
        return {nullptr, {"create", std::string(name), errno}};
    giveToDirectoryOwner(fd);
    return {std::make_unique<PosixFile>(fd, std::string(name), writes == Writes::atEnd, calls_), {}};
}

void PosixDirectory::dropStaleTemporary()
{
    if (staleTemporaryDropped_)
        return;
    staleTemporaryDropped_ = true;
    // A stopped run may have left it as a second name of a file it made.
    // Only this directory makes it, always in lower case: no other
    // spelling is looked for.
    (void)calls_->unlink(pathOf(std::string(wholeTemporaryName)).c_str());
}

Opened PosixDirectory::open(std::string_view name, Creation creation, Writes writes)
{
    if (writes != Writes::never)
        dropStaleTemporary();
    const int flags = writes == Writes::never ? O_RDONLY : dataFileFlags | (writes == Writes::atEnd ? O_APPEND : 0);
    if (writes == Writes::never && creation != Creation::none)
        return {nullptr, {"create", std::string(name), EINVAL}};
    if (creation == Creation::none) {
        if (lowered(name).empty())
            return {nullptr, {"open", std::string(name), ENOENT}};
        // The lower-case name is tried first; only when it is not there is
        // the directory listed for another spelling.
        Opened opened = openFound(name, lowered(name), flags, writes);
        if (opened || opened.failure.error != ENOENT)
            return opened;
        const auto found = resolve(name);
        if (!found || *found == lowered(name))
            return opened;
        return openFound(name, *found, flags, writes);
    }
    if (creation == Creation::exclusive) {
        if (resolve(name))
            return {nullptr, {"create", std::string(name), EEXIST}};
        return createFresh(name, std::string(name), flags, writes);
    }
    // A temporary is made and removed under its lower-case name only, so
    // nothing is listed for it; one of another spelling (USER.CPY from a
    // DOS machine) is some other file and stays. One a stopped run left
    // goes by its name, so a link put there is removed and its target never
    // opened.
    const std::string own = lowered(name);
    ownTemporaries_.insert(own);
    const std::string stale = pathOf(own);
    if (entryExists(stale)) {
        if (!replaceableTemporary(stale))
            return {nullptr, {"open", std::string(name), errno}};
        if (calls_->unlink(stale.c_str()) != 0 && errno != ENOENT)
            return {nullptr, {"create", std::string(name), errno}};
    }
    return createFresh(name, own, flags, writes);
}

std::optional<FileFailure> PosixDirectory::remove(std::string_view name)
{
    dropStaleTemporary();
    const auto found = resolve(name);
    if (!found)
        return FileFailure{"remove", std::string(name), ENOENT};
    if (calls_->unlink(pathOf(*found).c_str()) != 0)
        return FileFailure{"remove", std::string(name), errno};
    return std::nullopt;
}

std::optional<FileFailure> PosixDirectory::replace(std::string_view from, std::string_view to)
{
    dropStaleTemporary();
    const auto source = resolve(from);
    if (!source)
        return FileFailure{"rename", std::string(from), ENOENT};
    const std::string sourcePath = pathOf(*source);
    const auto target = resolve(to);
    const std::string targetPath = pathOf(target ? *target : lowered(to));
    // The new file is the run's own: a regular file of one name, never a
    // link, a FIFO or another file linked in under the temporary's name.
    const int fd = openRegularFile(sourcePath, O_RDONLY, *calls_);
    if (fd < 0)
        return FileFailure{"rename", std::string(from), errno};
    struct stat made {};
    if (::fstat(fd, &made) != 0 || made.st_nlink != 1) {
        const int reason = made.st_nlink > 1 ? EMLINK : errno;
        ::close(fd);
        return FileFailure{"rename", std::string(from), reason};
    }
    struct stat old {};
    if (target && statusToKeep(targetPath, old)) {
        // The board must be able to go on writing the file it had: its read
        // and write bits, never set-id, sticky or execute bits, which no
        // data file needs and one planted there would pass on. Only root may
        // give the file away; a member of its group can still keep the
        // group, which is what lets the board write it.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        (void)!::fchmod(fd, old.st_mode & 0666);
    }
    ::close(fd);
    if (calls_->rename(sourcePath.c_str(), targetPath.c_str()) != 0)
        return FileFailure{"rename", std::string(from), errno};
    if (!syncDirectory())
        return FileFailure{"rename", std::string(from), errno};
    return std::nullopt;
}

bool PosixDirectory::fill(int fd, std::string_view bytes) const
{
    giveToDirectoryOwner(fd);
    if (!writeAllBy(*calls_, fd, bytes)) {
        if (errno == 0)
            errno = ENOSPC;
        return false;
    }
    while (calls_->fsync(fd) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

bool PosixDirectory::linkAnonymous(int fd, const std::string &target) const
{
    // linkat with AT_EMPTY_PATH needs a capability; the descriptor's name
    // under /proc does not (open(2), O_TMPFILE).
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return calls_->linkat(AT_FDCWD, self.c_str(), AT_FDCWD, pathOf(target).c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool PosixDirectory::linkNamed(const std::string &temporary, const std::string &target) const
{
    const std::string from = pathOf(temporary);
    const std::string to = pathOf(target);
    if (calls_->link(from.c_str(), to.c_str()) == 0) {
        (void)calls_->unlink(from.c_str());
        return true;
    }
    // A file system without hard links (a DOS one): only this run creates
    // names here, since it holds the directory, so a rename that will not
    // replace a file is as good.
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP && errno != EMLINK)
        return false;
    if (calls_->renameNoReplace(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (resolve(target)) {
        errno = EEXIST;
        return false;
    }
    return calls_->rename(from.c_str(), to.c_str()) == 0;
}

std::optional<FileFailure> PosixDirectory::nameFlushed(const std::string &name) const
{
    if (!syncDirectory())
        return FileFailure{"create", name, errno};
    return std::nullopt;
}

std::optional<FileFailure> PosixDirectory::createWhole(std::string_view name, std::string_view bytes)
{
    dropStaleTemporary();
    const std::string asked(name);
    if (resolve(name))
        return FileFailure{"create", asked, EEXIST};
    const std::string target = asked;

    // A file without a name until it is whole.
    if (const int fd = calls_->open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, newFileMode); fd >= 0) {
        if (!fill(fd, bytes)) {
            const int error = errno;
            ::close(fd);
            return FileFailure{"write", asked, error};
        }
        const bool linked = linkAnonymous(fd, target);
        const int error = errno;
        ::close(fd);
        if (linked)
            return nameFlushed(asked);
        if (error == EEXIST)
            return FileFailure{"create", asked, error};
        // No /proc to link it through, or no links at all: the temporary
        // below.
    }

    // Where the file system cannot make such a file: the named temporary;
    // one left there by a run that was stopped goes.
    const std::string temporary(wholeTemporaryName);
    (void)calls_->unlink(pathOf(temporary).c_str());
    const int fd = calls_->open(pathOf(temporary).c_str(), dataFileFlags | O_CREAT | O_EXCL | O_NOFOLLOW, newFileMode);
    if (fd < 0)
        return FileFailure{"create", asked, errno};
    const bool filled = fill(fd, bytes);
    int error = errno;
    ::close(fd);
    if (filled && linkNamed(temporary, target))
        return nameFlushed(asked);
    if (filled)
        error = errno;
    (void)calls_->unlink(pathOf(temporary).c_str());
    return FileFailure{filled ? "create" : "write", asked, error};
}

std::optional<FileFailure> PosixDirectory::sync()
{
    if (!syncDirectory())
        return FileFailure{"flush", location(), errno};
    return std::nullopt;
}

bool PosixDirectory::syncDirectory() const
{
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result;
    while ((result = calls_->fsync(fd)) != 0 && errno == EINTR) {
    }
    // Some file systems cannot flush a directory at all; the rename is then
    // as durable as they make it.
    const int error = errno;
    const bool synced = result == 0 || error == EINVAL;
    ::close(fd);
    errno = error;
    return synced;
}

std::optional<int> PosixDirectory::changeRefused(std::string_view)
{
    // Creating and deleting both need the right to write the directory.
    if (nightAccountMay(folder_, folder_, W_OK | X_OK))
        return std::nullopt;
    return errno;
}

std::optional<int> PosixDirectory::writeRefused(std::string_view name)
{
    const auto found = resolve(name);
    if (!found)
        return ENOENT;
    if (nightAccountMay(folder_, pathOf(*found), W_OK))
        return std::nullopt;
    return errno;
}

namespace {

Entry::Kind kindOfMode(mode_t mode)
{
    return S_ISREG(mode) ? Entry::Kind::regular : S_ISDIR(mode) ? Entry::Kind::directory : Entry::Kind::other;
}

// The kind the listing gives, where the file system tells it.
std::optional<Entry::Kind> kindOfListed(unsigned char type)
{
    switch (type) {
    case DT_UNKNOWN:
        return std::nullopt;
    case DT_REG:
        return Entry::Kind::regular;
    case DT_DIR:
        return Entry::Kind::directory;
    default:
        return Entry::Kind::other;
    }
}

// Up to how many names entriesOf looks up one by one.
constexpr std::size_t fewNames = 16;

// Whether `spelled` is a better spelling of `wanted` than `best`: the
// lower-case name itself, else the first in byte order.
bool betterSpelling(std::string_view spelled, const std::string &wanted, const std::optional<std::string> &best)
{
    if (!best)
        return true;
    if (*best == wanted)
        return false;
    return spelled == wanted || spelled < *best;
}

} // namespace

std::vector<std::optional<Entry>> PosixDirectory::entriesOf(const std::vector<std::string> &names)
{
    std::vector<std::optional<Entry>> found(names.size());
    // A few names are looked up by their lower-case form first; many (the
    // busy flags) are not, since each missing one costs the file system a
    // search of the directory, more than its share of one listing.
    struct Spelling {
        std::optional<std::string> best;
        std::optional<Entry::Kind> kind;
    };
    std::unordered_map<std::string, Spelling> unmet;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string wanted = lowered(names[i]);
        if (wanted.empty())
            continue;
        struct stat status {};
        if (names.size() <= fewNames && ::lstat(pathOf(wanted).c_str(), &status) == 0) {
            found[i] = Entry{wanted, kindOfMode(status.st_mode)};
            continue;
        }
        longest = std::max(longest, wanted.size());
        unmet.emplace(std::move(wanted), Spelling{});
    }
    if (unmet.empty())
        return found;
    // One pass over the listing, which keeps only what matches a name
    // still unmet: what it holds is bounded by the names asked, whatever
    // the directory holds.
    DIR *dir = calls_->openDirectory(folder_.c_str());
    if (dir == nullptr)
        return found;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view spelled = entry->d_name;
        if (spelled.size() > longest)
            continue;
        const auto it = unmet.find(lowered(spelled));
        if (it == unmet.end() || !betterSpelling(spelled, it->first, it->second.best))
            continue;
        it->second.best = std::string(spelled);
        it->second.kind = kindOfListed(entry->d_type);
    }
    ::closedir(dir);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto it = found[i] ? unmet.end() : unmet.find(lowered(names[i]));
        if (it == unmet.end() || !it->second.best)
            continue;
        Spelling &spelling = it->second;
        if (!spelling.kind) {
            struct stat status {};
            // Gone since the listing: not there.
            if (::lstat(pathOf(*spelling.best).c_str(), &status) != 0)
                continue;
            spelling.kind = kindOfMode(status.st_mode);
        }
        found[i] = Entry{*spelling.best, *spelling.kind};
        if (*spelling.best != it->first)
            listedSpellings_[it->first] = *spelling.best;
    }
    return found;
}

std::vector<std::vector<std::string>> PosixDirectory::spellingsOf(const std::vector<std::string> &names)
{
    std::vector<std::vector<std::string>> spellings(names.size());
    std::vector<std::string> wanted;
    for (const std::string &name : names)
        wanted.push_back(lowered(name));
    if (DIR *dir = calls_->openDirectory(folder_.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            const std::string name = lowered(entry->d_name);
            for (std::size_t i = 0; i < wanted.size(); ++i)
                if (name == wanted[i])
                    spellings[i].emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    for (auto &found : spellings)
        std::sort(found.begin(), found.end());
    return spellings;
}

std::string PosixDirectory::location() const
{
    char *path = ::realpath(folder_.c_str(), nullptr);
    if (path == nullptr)
        return folder_;
    std::string out(path);
    std::free(path);
    return out;
}

} // namespace platform
