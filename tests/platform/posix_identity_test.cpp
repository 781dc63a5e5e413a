// Root in a board's directory: whose identity the run takes, and which
// directories it refuses. Each case runs in a forked child, since the
// identity cannot be given back.
#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix_identity.h"
#include "tests/platform/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

// What the child became: "uid euid gid egid groups..." and, when it took
// an identity, " as account directory"; or "refused: reason".
// `groupFile`, when given, stands in for /etc/group in the child's own
// mount namespace ("no namespace" reported when it cannot have one).
std::string identityIn(const std::string &folder, const std::string &groupFile = "",
                       const std::string &mountInfo = "/proc/self/mountinfo")
{
    const auto end = platform_tests::runInChild([&](int out) {
        if (!groupFile.empty() &&
            (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             ::mount(groupFile.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0)) {
            platform_tests::report(out, "no namespace");
            return;
        }
        const auto outcome = platform::takeDirectoryOwnersIdentity(folder, std::nullopt, mountInfo);
        std::string text;
        if (outcome.refusal) {
            text = "refused: " + *outcome.refusal;
        } else {
            text = std::to_string(::getuid()) + " " + std::to_string(::geteuid()) + " " + std::to_string(::getgid()) +
                   " " + std::to_string(::getegid());
            gid_t groups[64];
            const int count = ::getgroups(64, groups);
            for (int i = 0; i < count; ++i)
                text.append(" ").append(std::to_string(groups[i]));
            if (outcome.taken)
                text += " as " + outcome.taken->account + " " + outcome.taken->directory;
        }
        platform_tests::report(out, text.c_str());
    });
    EXPECT_EQ(end.exitStatus, 0);
    return end.report;
}

struct Owner {
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

void setOwner(const test_support::TempFolder &folder, const Owner &owner)
{
    ASSERT_EQ(::chown(folder.path().c_str(), owner.uid, owner.gid), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), owner.mode), 0);
}

TEST(PosixIdentity, RootTakesTheDirectoryOwnersUserAndGroups)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root changes identity";
    const passwd *nobody = ::getpwuid(65534);
    if (nobody == nullptr)
        GTEST_SKIP() << "needs an account of uid 65534";
    const std::string nobodyGroup = std::to_string(nobody->pw_gid);
    const std::string nobodyName = nobody->pw_name; // before the next look-up reuses the record
    if (::getpwuid(4242) != nullptr)
        GTEST_SKIP() << "needs uid 4242 to have no account";

    test_support::TempFolder folder;
    // The account's own group, not the directory's; its supplementary
    // groups, none of root's.
    setOwner(folder, {65534, 0, 0755});
    const std::string board = identityIn(folder.path());
    EXPECT_EQ(board.rfind("65534 65534 " + nobodyGroup + " " + nobodyGroup, 0), 0u) << board;
    EXPECT_EQ(board.find(" 0"), std::string::npos) << board;
    // Named for the reasons of what the run could not do as that account.
    const std::string directory = std::filesystem::canonical(folder.path()).string();
    const std::string as = " as " + nobodyName + " " + directory;
    EXPECT_EQ(board.substr(board.size() - std::min(board.size(), as.size())), as) << board;

    // No account: the directory's group and no supplementary groups at all.
    setOwner(folder, {4242, 4243, 0700});
    EXPECT_EQ(identityIn(folder.path()), "4242 4242 4243 4243 as uid 4242 " + directory);
}

TEST(PosixIdentity, RootRefusesARootDirectoryOthersMayWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root is refused";
    const passwd *nobody = ::getpwuid(65534);
    const group *nogroup = ::getgrgid(65534);
    if (nobody == nullptr || nogroup == nullptr || nobody->pw_gid != 65534)
        GTEST_SKIP() << "needs nobody:nogroup as 65534:65534";
    const std::string nobodyName = nobody->pw_name;
    const std::string nogroupName = nogroup->gr_name;
    if (::getgrgid(4243) != nullptr)
        GTEST_SKIP() << "needs no group 4243";
    test_support::TempFolder folder;
    const std::string refused = "refused: " + folder.path() + " is writable by non-root users (";
    const std::string run = "); run as the board's user";
    const std::string everyone = refused + "its mode lets every account write it" + run;
    // Any group but root's counts as another account, whether or not the
    // group database lists a member.
    const std::string byGroup = refused + "its mode lets group " + nogroupName + " write it" + run;
    struct Case {
        Owner owner;
        const char *acl; // extended entries, or none
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0755}, nullptr, ""},
        // Root's group has no other member here; 4243 has no entry at all.
        {{0, 0, 0775}, nullptr, ""},
        {{0, 4243, 0775}, nullptr, refused + "its mode lets group gid 4243 write it" + run},
        {{0, 65534, 0755}, nullptr, ""},
        {{0, 65534, 0775}, nullptr, byGroup},
        {{0, 65534, 0730}, nullptr, byGroup},
        {{0, 0, 0757}, nullptr, everyone},
        {{0, 0, 01777}, nullptr, everyone},
        {{0, 0, 0755},
         "u::rwx,g::r-x,o::r-x,u:65534:rwx,m::rwx",
         refused + "its ACL lets user " + nobodyName + " write it" + run},
        {{0, 0, 0755},
         "u::rwx,g::r-x,o::r-x,g:65534:rwx,m::rwx",
         refused + "its ACL lets group " + nogroupName + " write it" + run},
        {{0, 0, 0755},
         "u::rwx,g::r-x,o::r-x,g:4243:rwx,m::rwx",
         refused + "its ACL lets group gid 4243 write it" + run},
        // The group's own entry writable, shown in the mode as the mask.
        {{0, 65534, 0755}, "u::rwx,g::rwx,o::r-x,u:0:rwx,m::rwx", byGroup},
        // The mask takes write from every entry it bounds.
        {{0, 65534, 0755}, "u::rwx,g::rwx,o::r-x,u:65534:rwx,g:65534:rwx,m::r-x", ""},
        // Entries for root and its group give nobody else write.
        {{0, 0, 0755}, "u::rwx,g::r-x,o::r-x,u:0:rwx,g:0:rwx,m::rwx", ""},
    };
    for (const Case &c : cases) {
        setOwner(folder, c.owner);
        if (c.acl != nullptr) {
            acl_t acl = ::acl_from_text(c.acl);
            ASSERT_NE(acl, nullptr) << c.acl;
            ASSERT_EQ(::acl_set_file(folder.path().c_str(), ACL_TYPE_ACCESS, acl), 0) << c.acl;
            ::acl_free(acl);
        }
        const std::string outcome = identityIn(folder.path());
        const std::string label = std::to_string(c.owner.gid) + " " + (c.acl ? c.acl : "");
        if (!c.refusal.empty()) {
            const auto member = c.refusal.find('*');
            if (member == std::string::npos) {
                EXPECT_EQ(outcome, c.refusal) << std::oct << c.owner.mode << " " << label;
            } else {
                EXPECT_EQ(outcome.substr(0, member), c.refusal.substr(0, member)) << label;
                const std::string after = c.refusal.substr(member + 1);
                EXPECT_TRUE(outcome.size() > after.size() + member &&
                            outcome.compare(outcome.size() - after.size(), after.size(), after) == 0)
                    << outcome;
            }
        } else {
            // Root stays root and takes no identity.
            EXPECT_EQ(outcome.rfind("0 0 0 0", 0), 0u) << std::oct << c.owner.mode << " " << label << outcome;
            EXPECT_EQ(outcome.find(" as "), std::string::npos) << outcome;
        }
        // Back to a mode alone.
        ASSERT_EQ(::acl_delete_def_file(folder.path().c_str()), 0);
        setOwner(folder, {0, 0, 0700});
        acl_t plain = ::acl_from_mode(0700);
        ASSERT_EQ(::acl_set_file(folder.path().c_str(), ACL_TYPE_ACCESS, plain), 0);
        ::acl_free(plain);
    }
}

// A file system that another account mounted (FUSE, user_id=) shows what
// that account wants, a root-owned directory only root may write too:
// root then works as the mounting account, and is refused where a FUSE
// mount does not say whose it is. Root's own mounts change nothing.
TEST(PosixIdentity, OnAFileSystemAnotherAccountMountedRootTakesThatAccount)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root changes identity";
    const passwd *nobody = ::getpwuid(65534);
    if (nobody == nullptr)
        GTEST_SKIP() << "needs an account of uid 65534";
    const std::string nobodyName = nobody->pw_name;
    const std::string nobodyStart = std::to_string(65534) + " 65534 " + std::to_string(nobody->pw_gid);
    test_support::TempFolder folder;
    setOwner(folder, {0, 0, 0755});
    struct stat status {};
    ASSERT_EQ(::stat(folder.path().c_str(), &status), 0);
    const std::string device = std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
    const auto line = [&](const std::string &type, const std::string &options) {
        return "36 25 " + device + " / " + folder.path() + " rw,nosuid,nodev - " + type + " src " + options + "\n";
    };
    test_support::TempFolder tables;
    const struct {
        const char *what;
        std::string table;
        std::string outcome; // the start of what the child became
    } cases[] = {
        {"bindfs of another account", line("fuse.bindfs", "rw,user_id=65534,group_id=65534"), nobodyStart},
        {"another mount of it, on top", line("ext4", "rw") + line("fuse", "rw,user_id=65534,group_id=0"), nobodyStart},
        {"FUSE that does not say", line("fuse.sshfs", "rw"), "refused: "},
        {"root's own FUSE mount", line("fuse.bindfs", "rw,user_id=0,group_id=0"), "0 0 0 0"},
        {"a disk", line("ext4", "rw,relatime"), "0 0 0 0"},
        {"another device's mount", "36 25 4095:4095 / /elsewhere rw - fuse x rw,user_id=65534\n", "0 0 0 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        tables.put("mountinfo", c.table);
        const std::string outcome = identityIn(folder.path(), "", tables.file("mountinfo"));
        EXPECT_EQ(outcome.rfind(c.outcome, 0), 0u) << outcome;
    }
}

// A gid may have several entries in the group database, and the first
// found need not list the members: every entry of root's group counts.
TEST(PosixIdentity, RootsGroupCountsEveryEntryOfItsGid)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root is refused";
    const passwd *nobody = ::getpwuid(65534);
    if (nobody == nullptr || nobody->pw_gid == 0)
        GTEST_SKIP() << "needs nobody as uid 65534, not in root's group";
    const std::string nobodyName = nobody->pw_name;
    test_support::TempFolder groups;
    groups.put("plain", "root:x:0:\n");
    groups.put("twice", "root:x:0:\nwheel0:x:0:" + nobodyName + "\n");
    test_support::TempFolder folder;
    setOwner(folder, {0, 0, 0775});

    EXPECT_EQ(identityIn(folder.path(), groups.file("plain")).rfind("0 0 0 0", 0), 0u);
    const std::string outcome = identityIn(folder.path(), groups.file("twice"));
    if (outcome == "no namespace")
        GTEST_SKIP() << "no mount namespace of its own here to put another /etc/group in";
    EXPECT_EQ(outcome, "refused: " + folder.path() +
                           " is writable by non-root users (its mode lets group root, of which " + nobodyName +
                           " is a member, write it); run as the board's user");
}

TEST(PosixIdentity, AnyoneButRootKeepsTheirOwnIdentity)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become someone else first";
    test_support::TempFolder folder;
    setOwner(folder, {0, 0, 0777});
    const auto end = platform_tests::runInChild([&](int out) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(4243) != 0 || ::setuid(4242) != 0)
            ::_exit(2);
        const auto outcome = platform::takeDirectoryOwnersIdentity(folder.path());
        platform_tests::report(out, outcome.refusal ? "refused"
                                    : outcome.taken ? "took"
                                                    : std::to_string(::getuid()).c_str());
    });
    EXPECT_EQ(end.report, "4242");
    setOwner(folder, {0, 0, 0700});
}

} // namespace

namespace {

// What takeDirectoriesOwnersIdentity made of the child: "refused: reason",
// or its uid and the account taken.
std::string identityInAll(const std::vector<std::string> &folders)
{
    const auto end = platform_tests::runInChild([&](int out) {
        const auto outcome = platform::takeDirectoriesOwnersIdentity(folders);
        const std::string text = outcome.refusal ? "refused: " + *outcome.refusal
                                                 : std::to_string(::geteuid()) + (outcome.taken ? " taken" : "");
        platform_tests::report(out, text.c_str());
    });
    EXPECT_EQ(end.exitStatus, 0);
    return end.report;
}

} // namespace

// ksdump's files may lie in several directories: one identity serves them
// all only when they have one owner, and root's own must be root's alone.
TEST(PosixIdentity, FilesOfSeveralDirectoriesNeedOneOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root changes identity";
    test_support::TempFolder first;
    test_support::TempFolder second;
    setOwner(first, {4242, 4243, 0755});
    setOwner(second, {4242, 4243, 0755});
    EXPECT_EQ(identityInAll({first.path(), second.path(), first.path()}), "4242 taken");

    setOwner(second, {4343, 4243, 0755});
    EXPECT_EQ(identityInAll({first.path(), second.path()}),
              "refused: " + first.path() + " and " + second.path() +
                  " have different owners; name the files of one directory at a time");

    setOwner(first, {0, 0, 0755});
    setOwner(second, {0, 0, 0757});
    EXPECT_EQ(identityInAll({first.path(), second.path()}).rfind("refused: " + second.path() + " is writable", 0), 0u);
    setOwner(second, {0, 0, 0755});
    EXPECT_EQ(identityInAll({first.path(), second.path()}), "0");
    EXPECT_EQ(identityInAll({}), "0");
    setOwner(first, {0, 0, 0700});
    setOwner(second, {0, 0, 0700});
}
