// Run as root, from the side of an account that may write the door: a
// symbolic link planted under any name the programs open, create, rename or
// delete, pointing at a private file outside the door, never reaches that
// file. Three doors: root's own but writable through an ACL (refused), a
// board's that every account may write (another account plants), and a
// board's own (the board plants).
#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

constexpr uid_t boardUser = 65534; // nobody
constexpr gid_t boardGroup = 65534;
constexpr uid_t otherUser = 4242;

enum class Door { rootWritableThroughAcl, everyoneMayWrite, boardsOwn };

struct DoorKind {
    Door door;
    const char *label;
    uid_t planter;     // who owns the planted link
    uid_t targetOwner; // whose private file it points at
};

const DoorKind doorKinds[] = {
    {Door::rootWritableThroughAcl, "root's door, an ACL lets the board write", boardUser, 0},
    {Door::everyoneMayWrite, "the board's door of mode 0777", otherUser, boardUser},
    {Door::boardsOwn, "the board's own door", boardUser, 0},
};

struct PlantedName {
    std::string name;
    bool upgrade; // planted in a door of the previous version, for KSLIFT20
};

const PlantedName plantedNames[] = {
    // The night: door files, the files it creates when missing, the
    // journal and its temporary, what it deletes.
    {"log.txt", false},
    {"msga.dat", false},
    {"msgc.dat", false},
    {"main.dat", false},
    {"main2.dat", false},
    {"maint.dat", false},
    {"user.dat", false},
    {"privatea.dat", false},
    {"node.1", false},
    {"main.bsy", false},
    {"ksweep.jnl", false},
    {"ksweep.$$$", false},
    // The upgrade: its temporaries, what it replaces and what it deletes.
    {"user.cpy", true},
    {"main.cpy", true},
    {"msga.tmp", true},
    {"user.dat", true},
    {"main.dat", true},
    {"msga.dat", true},
    {"maint.dat", true},
    {"main2.dat", true},
};

// The private file: as big as main.dat, so that ksdump would show it whole.
const std::string secret = [] {
    std::string bytes;
    while (bytes.size() < 1056)
        bytes += "PRIVATE-BYTES ";
    bytes.resize(1056);
    return bytes;
}();

const std::string nightTime = "@1996-03-05 14:07:00 x10";

void giveAcl(const std::string &path, const char *text)
{
    acl_t acl = ::acl_from_text(text);
    ASSERT_NE(acl, nullptr);
    ASSERT_EQ(::acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl), 0);
    ::acl_free(acl);
}

// The door of `kind`, with `name` a link of the planter's to `target`.
void layOut(const e2e::TempDir &dir, const DoorKind &kind, const PlantedName &planted, const std::string &target)
{
    if (planted.upgrade)
        door_layout::writePreviousDoor(dir.path());
    else
        door_layout::writeSampleDoor(dir.path());
    ::unlink(dir.file(planted.name).c_str());
    const uid_t owner = kind.door == Door::rootWritableThroughAcl ? 0 : boardUser;
    const gid_t group = kind.door == Door::rootWritableThroughAcl ? 0 : boardGroup;
    ASSERT_EQ(::chown(dir.path().c_str(), owner, group), 0);
    for (const std::string &name : dir.names())
        ASSERT_EQ(::chown(dir.file(name).c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), kind.door == Door::everyoneMayWrite ? 0777 : 0755), 0);
    if (kind.door == Door::rootWritableThroughAcl)
        giveAcl(dir.path(), "u::rwx,g::r-x,o::r-x,u:65534:rwx,m::rwx");
    const std::string link = dir.file(planted.name);
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), kind.planter, kind.planter), 0);
}

struct stat statusOf(const std::string &path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

bool isDumpedName(const std::string &name)
{
    for (const char *dumped :
         {"main.dat", "main2.dat", "maint.dat", "user.dat", "msga.dat", "msgc.dat", "user.cpy", "main.cpy", "msga.tmp"})
        if (name == dumped)
            return true;
    return false;
}

#define REQUIRE_ROOT()                                                                                                 \
    if (::geteuid() != 0)                                                                                              \
    GTEST_SKIP() << "plants links as other accounts and runs the programs as root"

} // namespace

TEST(PlantedLinks, NoNameTheProgramsTouchReachesAFileOutsideTheDoor)
{
    REQUIRE_ROOT();
    for (const DoorKind &kind : doorKinds) {
        for (const PlantedName &planted : plantedNames) {
            SCOPED_TRACE(std::string(kind.label) + ", " + planted.name + (planted.upgrade ? " (upgrade)" : ""));
            e2e::TempDir outside;
            ASSERT_EQ(::chmod(outside.path().c_str(), 0755), 0);
            outside.put("private", secret);
            const std::string target = outside.file("private");
            ASSERT_EQ(::chown(target.c_str(), kind.targetOwner, kind.targetOwner), 0);
            ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
            const struct stat before = statusOf(target);

            e2e::TempDir dir;
            layOut(dir, kind, planted, target);
            const auto doorBefore = dir.names();

            e2e::RunOptions options;
            options.fakeTime = nightTime;
            const auto run = e2e::runIn(dir.path(), planted.upgrade ? e2e::ksliftPath() : e2e::ksweepPath(), options);
            e2e::RunResult dump;
            if (isDumpedName(planted.name)) {
                e2e::RunOptions dumpOptions;
                dumpOptions.fakeTime = "";
                dumpOptions.arguments = {planted.name};
                dump = e2e::runIn(dir.path(), KSDUMP_PATH, dumpOptions);
                EXPECT_EQ(dump.status, 1) << dump.out << dump.err;
                EXPECT_EQ(dump.out.find("PRIVATE"), std::string::npos) << dump.out;
                EXPECT_EQ(dump.err.find("PRIVATE"), std::string::npos) << dump.err;
            }

            // The file outside: byte for byte, owner, group and mode as they
            // were, and nothing made beside it.
            EXPECT_EQ(outside.names(), std::vector<std::string>{"private"});
            EXPECT_EQ(outside.get("private"), secret);
            const struct stat after = statusOf(target);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_nlink, 1u);
            EXPECT_EQ(run.out.find("PRIVATE"), std::string::npos) << run.out;

            if (kind.door == Door::rootWritableThroughAcl) {
                const std::string program = planted.upgrade ? "KSLIFT20" : "KSWEEP20";
                const std::string refusal = ": " + dir.path() + " is writable by non-root users (its ACL lets user ";
                EXPECT_EQ(run.status, 1);
                EXPECT_EQ(run.err.rfind(program + refusal, 0), 0u) << run.err;
                EXPECT_EQ(run.out, "");
                EXPECT_EQ(dir.names(), doorBefore);
                if (isDumpedName(planted.name)) {
                    EXPECT_EQ(dump.err.rfind("ksdump" + refusal, 0), 0u) << dump.err;
                }
            }
        }
    }
}

// The board's own link in its own door is the board's business: followed
// with the board's rights, as the board itself would follow it.
TEST(PlantedLinks, TheBoardsOwnLinkInsideItsDoorIsFollowed)
{
    REQUIRE_ROOT();
    e2e::TempDir dir;
    door_layout::writeSampleDoor(dir.path());
    ASSERT_EQ(::mkdir(dir.file("logs").c_str(), 0755), 0);
    dir.put("logs/kestle.log", "Earlier line\r\n");
    ASSERT_EQ(::symlink("logs/kestle.log", dir.file("log.txt").c_str()), 0);
    ASSERT_EQ(::chown(dir.path().c_str(), boardUser, boardGroup), 0);
    for (const std::string &name : {std::string("logs"), std::string("logs/kestle.log")})
        ASSERT_EQ(::chown(dir.file(name).c_str(), boardUser, boardGroup), 0);
    for (const std::string &name : dir.names())
        ASSERT_EQ(::lchown(dir.file(name).c_str(), boardUser, boardGroup), 0);

    e2e::RunOptions options;
    options.fakeTime = nightTime;
    const auto run = e2e::runIn(dir.path(), e2e::ksweepPath(), options);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto log = dir.get("logs/kestle.log");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->rfind("Earlier line\r\n", 0), 0u);
    EXPECT_NE(log->find("Chat Corner"), std::string::npos) << *log;
    EXPECT_EQ(statusOf(dir.file("log.txt")).st_mode & S_IFMT, static_cast<mode_t>(S_IFLNK));
}
