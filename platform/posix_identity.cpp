#include "platform/posix_identity.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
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

constexpr std::string_view defaultMountInfo = "/proc/self/mountinfo";
constexpr decltype(statfs::f_type) fuseMagic = 0x65735546;

// Who mounted the file system of device `device`, by `mountInfo`: 0 for
// root, or nothing when it is a FUSE mount that does not say.
std::optional<uid_t> mountingAccount(dev_t device, const std::string &mountInfo)
{
    std::ifstream lines(mountInfo);
    if (!lines)
        return 0; // no such table: no mount of another account is known
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::string line;
    std::optional<uid_t> found = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers;
        fields >> id >> parent >> numbers;
        if (numbers != wanted)
            continue;
        // After the optional fields, "-", then the type, the source and the
        // file system's own options.
        std::string field;
        while (fields >> field && field != "-") {
        }
        std::string type, source, options;
        fields >> type >> source >> options;
        const bool fuse = type == "fuse" || type == "fuseblk" || type.starts_with("fuse.");
        std::optional<uid_t> user;
        std::istringstream each(options);
        std::string option;
        while (std::getline(each, option, ','))
            if (option.starts_with("user_id="))
                user = static_cast<uid_t>(std::strtoul(option.c_str() + 8, nullptr, 10));
        // The last mount of the device is the one on top.
        found = user ? user : fuse ? std::nullopt : std::optional<uid_t>(0);
    }
    return found;
}

} // namespace

IdentityOutcome takeDirectoriesOwnersIdentity(const std::vector<std::string> &folders,
                                              const std::optional<std::string> &pathWriter)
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
    return takeDirectoryOwnersIdentity(folders.front(), pathWriter);
}

IdentityOutcome takeDirectoryOwnersIdentity(const std::string &folder, const std::optional<std::string> &pathWriter,
                                            const std::string &mountInfo)
{
    if (::geteuid() != 0)
        return {};
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0)
        return failure("examine", folder);

    // On a file system another account mounted, that account is the owner
    // of everything, whatever the files say. Only FUSE lets another account
    // mount, so the table is read only for it (or for a table given).
    struct statfs volume {};
    const bool mayBeUsers =
        mountInfo != defaultMountInfo || ::statfs(folder.c_str(), &volume) != 0 || volume.f_type == fuseMagic;
    const auto mounter = mayBeUsers ? mountingAccount(dir.st_dev, mountInfo) : std::optional<uid_t>(0);
    if (!mounter)
        return {pathFor(folder) + " is on a FUSE file system whose mounting account cannot be told; "
                                  "run as the board's user",
                std::nullopt};
    const uid_t uid = *mounter != 0 ? *mounter : dir.st_uid;

    if (uid == 0) {
        if (auto refusal = refusalAsRoot(folder, dir))
            return {std::move(refusal), std::nullopt};
        if (pathWriter)
            return {pathFor(folder) + " is reached by a path that another account can change (" + *pathWriter +
                        "); run as the board's user",
                    std::nullopt};
        return {};
    }

    // Groups first and user last: once the user is changed, nothing else
    // may be changed any more.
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
