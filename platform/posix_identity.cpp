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

// Why root may not work as root in its own `folder`: whoever else may write
// there could place links for root to follow.
std::optional<std::string> refusalAsRoot(const std::string &folder, const struct stat &dir)
{
    if (const auto writer = nonRootWriter(folder, dir))
        return pathFor(folder) + " is writable by non-root users (" + *writer + "); run as the board's user";
    return std::nullopt;
}

} // namespace

IdentityOutcome takeDirectoriesOwnersIdentity(const std::vector<std::string> &folders)
{
    if (::geteuid() != 0 || folders.empty())
        return {};
    struct stat first {};
    if (::stat(folders.front().c_str(), &first) != 0)
        return failure("examine", folders.front());
    for (const std::string &folder : folders) {
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) != 0)
            return failure("examine", folder);
        // One identity for the whole run: it cannot be given back.
        if (dir.st_uid != first.st_uid)
            return {pathFor(folders.front()) + " and " + pathFor(folder) +
                        " have different owners; name the files of one directory at a time",
                    std::nullopt};
        if (dir.st_uid == 0)
            if (auto refusal = refusalAsRoot(folder, dir))
                return {std::move(refusal), std::nullopt};
    }
    return takeDirectoryOwnersIdentity(folders.front());
}

IdentityOutcome takeDirectoryOwnersIdentity(const std::string &folder)
{
    if (::geteuid() != 0)
        return {};
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0)
        return failure("examine", folder);

    if (dir.st_uid == 0)
        return {refusalAsRoot(folder, dir), std::nullopt};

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
