#include "platform/posix_night_access.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Whether account `uid` is a member of group `gid`.
bool inGroup(uid_t uid, gid_t gid)
{
    const passwd *account = ::getpwuid(uid);
    if (account == nullptr)
        return false;
    const std::string name = account->pw_name;
    const gid_t primary = account->pw_gid;
    if (primary == gid)
        return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(name.c_str(), primary, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(name.c_str(), primary, groups.data(), &count) < 0)
            return false;
    }
    groups.resize(static_cast<std::size_t>(count));
    for (const gid_t group : groups)
        if (group == gid)
            return true;
    return false;
}

// The permission bits of `status` that apply to `uid`, as the owner's
// (S_IRWXU's) place: 07 of rwx.
mode_t bitsFor(uid_t uid, const struct stat &status)
{
    if (status.st_uid == uid)
        return (status.st_mode >> 6) & 07;
    if (inGroup(uid, status.st_gid))
        return (status.st_mode >> 3) & 07;
    return status.st_mode & 07;
}

} // namespace

bool nightAccountMay(const std::string &folder, const std::string &path, int access)
{
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0)
        return false;
    if (dir.st_uid == ::geteuid())
        return ::faccessat(AT_FDCWD, path.c_str(), access, AT_EACCESS) == 0;
    struct statvfs volume {};
    if (::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0) {
        errno = EROFS;
        return false;
    }
    // Root stays root only in a folder of its own, where it may do anything.
    if (dir.st_uid == 0)
        return true;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    const mode_t wanted = ((access & W_OK) != 0 ? 02 : 0) | ((access & X_OK) != 0 ? 01 : 0);
    if ((bitsFor(dir.st_uid, status) & wanted) == wanted)
        return true;
    errno = EACCES;
    return false;
}

} // namespace platform
