#include "platform/posix_identity.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_directory_writers.h"

namespace platform {

namespace {

std::string pathFor(const std::string &folder)
{
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved) : folder;
}

// Reads errno before anything else can change it.
IdentityOutcome failure(const std::string &what, const std::string &folder)
{
    const int error = errno;
    return {"cannot " + what + " " + pathFor(folder) + " (" + std::strerror(error) + "); nothing done", std::nullopt};
}

} // namespace

IdentityOutcome takeDirectoryOwnersIdentity(const std::string &folder)
{
    if (::geteuid() != 0)
        return {};
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0)
        return failure("examine", folder);

    if (dir.st_uid == 0) {
        // Whoever else may write here could place links for root to follow.
        if (const auto writer = nonRootWriter(folder, dir))
            return {pathFor(folder) + " is writable by non-root users (" + *writer + "); run as the board's user",
                    std::nullopt};
        return {};
    }

    // Groups first and user last: once the user is changed, nothing else
    // may be changed any more.
    const uid_t uid = dir.st_uid;
    gid_t gid = dir.st_gid;
    std::string name = "uid " + std::to_string(uid);
    errno = 0;
    if (const passwd *account = ::getpwuid(uid)) {
        name = account->pw_name;
        gid = account->pw_gid;
        if (::initgroups(account->pw_name, gid) != 0)
            return failure("take the groups of the owner of", folder);
    } else if (::setgroups(0, nullptr) != 0) {
        // An owner without an account has no groups of its own; root's must go.
        return failure("drop root's groups for the owner of", folder);
    }
    if (::setgid(gid) != 0)
        return failure("take the group of the owner of", folder);
    if (::setuid(uid) != 0)
        return failure("take the identity of the owner of", folder);
    // A run that could become root again has not left root behind.
    if (::setuid(0) == 0 || ::geteuid() == 0) {
        errno = EPERM;
        return failure("leave root's identity for the owner of", folder);
    }
    return {std::nullopt, TakenIdentity{name, pathFor(folder)}};
}

} // namespace platform
