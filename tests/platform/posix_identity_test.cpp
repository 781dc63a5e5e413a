// Root in a board's directory: whose identity the run takes, and which
// directories it refuses. Each case runs in a forked child, since the
// identity cannot be given back.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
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
std::string identityIn(const std::string &folder)
{
    const auto end = platform_tests::runInChild([&](int out) {
        const auto outcome = platform::takeDirectoryOwnersIdentity(folder);
        std::string text;
        if (outcome.refusal) {
            text = "refused: " + *outcome.refusal;
        } else {
            text = std::to_string(::getuid()) + " " + std::to_string(::geteuid()) + " " + std::to_string(::getgid()) +
                   " " + std::to_string(::getegid());
            gid_t groups[64];
            const int count = ::getgroups(64, groups);
            for (int i = 0; i < count; ++i)
                text += " " + std::to_string(groups[i]);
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
    test_support::TempFolder folder;
    const std::string refused = "refused: " + folder.path() + " is writable by non-root users; run as the board's user";
    struct Case {
        Owner owner;
        bool refuse;
    };
    for (const Case &c : {Case{{0, 0, 0755}, false}, Case{{0, 0, 0775}, false}, Case{{0, 65534, 0755}, false},
                          Case{{0, 65534, 0775}, true}, Case{{0, 0, 0757}, true}, Case{{0, 0, 01777}, true},
                          Case{{0, 65534, 0730}, true}}) {
        setOwner(folder, c.owner);
        const std::string outcome = identityIn(folder.path());
        if (c.refuse) {
            EXPECT_EQ(outcome, refused) << std::oct << c.owner.mode << " " << c.owner.gid;
        } else {
            // Root stays root and takes no identity.
            EXPECT_EQ(outcome.rfind("0 0 0 0", 0), 0u) << std::oct << c.owner.mode << " " << outcome;
            EXPECT_EQ(outcome.find(" as "), std::string::npos) << outcome;
        }
    }
    setOwner(folder, {0, 0, 0700});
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
