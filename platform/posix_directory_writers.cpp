#include "platform/posix_directory_writers.h"

#include <acl/libacl.h>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <vector>

namespace platform {

namespace {

// An id without an account still gives a usable text, such as "uid 1005".
std::string accountName(uid_t uid)
{
    const passwd *account = ::getpwuid(uid);
    return account != nullptr ? std::string(account->pw_name) : "uid " + std::to_string(uid);
}

std::string groupName(gid_t gid)
{
    const group *found = ::getgrgid(gid);
    return found != nullptr ? std::string(found->gr_name) : "gid " + std::to_string(gid);
}

// A member of root's group other than root, by name; nothing when root is
// its only member. Every entry of gid 0 counts (a database may hold two
// names for one gid, and the first found need not be the one with
// members), and an account of uid 0 under another name is root too.
std::optional<std::string> memberOfRootsGroupOtherThanRoot()
{
    std::optional<std::string> member;
    ::setgrent();
    while (const group *found = ::getgrent()) {
        if (found->gr_gid != 0)
            continue;
        for (char **name = found->gr_mem; *name != nullptr && !member; ++name) {
            const passwd *account = ::getpwnam(*name);
            if (account == nullptr || account->pw_uid != 0)
                member = *name;
        }
        if (member)
            break;
    }
    ::endgrent();
    if (member)
        return member;
    ::setpwent();
    while (const passwd *account = ::getpwent())
        if (account->pw_gid == 0 && account->pw_uid != 0) {
            member = account->pw_name;
            break;
        }
    ::endpwent();
    return member;
}

// A group that may write counts as another account unless it is root's
// own: its members cannot be known for sure (a gid may have several
// entries, and a directory service may not list its accounts at all).
std::optional<std::string> writingGroup(gid_t gid, const std::string &how)
{
    if (gid != 0)
        return how + "group " + groupName(gid) + " write it";
    const auto member = memberOfRootsGroupOtherThanRoot();
    if (!member)
        return std::nullopt;
    return how + "group " + groupName(gid) + ", of which " + *member + " is a member, write it";
}

// From the mode alone, where the file system keeps no ACL.
std::optional<std::string> writerByMode(const struct stat &status)
{
    if ((status.st_mode & S_IWOTH) != 0)
        return "its mode lets every account write it";
    if ((status.st_mode & S_IWGRP) != 0)
        return writingGroup(status.st_gid, "its mode lets ");
    return std::nullopt;
}

bool grantsWrite(acl_entry_t entry)
{
    acl_permset_t permissions = nullptr;
    return ::acl_get_permset(entry, &permissions) == 0 && ::acl_get_perm(permissions, ACL_WRITE) == 1;
}

// The id an ACL_USER or ACL_GROUP entry names.
template <typename Id> std::optional<Id> qualifierOf(acl_entry_t entry)
{
    void *qualifier = ::acl_get_qualifier(entry);
    if (qualifier == nullptr)
        return std::nullopt;
    // Copied out first, because the qualifier is memory that acl_free releases.
    const Id id = *static_cast<Id *>(qualifier);
    ::acl_free(qualifier);
    return id;
}

struct AclWriters {
    bool others = false;
    bool maskGrantsWrite = true; // no mask: the entries count as they stand
    bool ownGroup = false;
    bool unreadable = false;
    std::optional<uid_t> user;
    std::vector<gid_t> namedGroups;
};

AclWriters writersInAcl(acl_t acl)
{
    AclWriters found;
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) != 0) {
            found.unreadable = true;
            continue;
        }
        const bool write = grantsWrite(entry);
        switch (tag) {
        case ACL_MASK:
            found.maskGrantsWrite = write;
            break;
        case ACL_OTHER:
            found.others = write;
            break;
        // Taken from the ACL entry and not from st_mode, whose group bits show the mask once an
        // ACL has one.
        case ACL_GROUP_OBJ:
            found.ownGroup = write;
            break;
        case ACL_USER:
            // One user other than root is enough for the answer, so later ones are dropped. Groups
            // are all kept, as the first may turn out to have only root in it.
            if (write) {
                const auto uid = qualifierOf<uid_t>(entry);
                if (!uid)
                    found.unreadable = true;
                else if (*uid != 0 && !found.user)
                    found.user = uid;
            }
            break;
        case ACL_GROUP:
            if (write) {
                const auto gid = qualifierOf<gid_t>(entry);
                if (!gid)
                    found.unreadable = true;
                else
                    found.namedGroups.push_back(*gid);
            }
            break;
        default:
            break;
        }
    }
    return found;
}

} // namespace

std::optional<std::string> nonRootWriter(const std::string &folder, const struct stat &status)
{
    // The group bits are the ACL's mask where it has one, which bounds
    // every named entry: without them and the others' bit, only the owner
    // may write, and the ACL need not be read.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return std::nullopt;
    if ((status.st_mode & S_IWOTH) != 0)
        return "its mode lets every account write it";
    const acl_t acl = ::acl_get_file(folder.c_str(), ACL_TYPE_ACCESS);
    if (acl == nullptr)
        return errno == ENOTSUP || errno == ENOSYS ? writerByMode(status)
                                                   : std::optional<std::string>("its ACL cannot be read");
    const AclWriters found = writersInAcl(acl);
    ::acl_free(acl);
    if (found.unreadable)
        return "its ACL cannot be read";
    if (found.others)
        return "its mode lets every account write it";
    // The mask bounds every entry but the owner's and the others'.
    if (!found.maskGrantsWrite)
        return std::nullopt;
    if (found.user)
        return "its ACL lets user " + accountName(*found.user) + " write it";
    if (found.ownGroup)
        if (auto writer = writingGroup(status.st_gid, "its mode lets "))
            return writer;
    for (const gid_t gid : found.namedGroups)
        if (auto writer = writingGroup(gid, "its ACL lets "))
            return writer;
    return std::nullopt;
}

} // namespace platform
