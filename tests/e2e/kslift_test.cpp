// KSLIFT20 as built, on a door directory of the previous version: the
// upgrade, what KSWEEP20 makes of its result, the refusals, the screen in a
// real terminal, and the owners of the files it replaces.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

std::string repeated(const std::string &text, int times)
{
    // The result is counted in bytes, not characters: 40 box-drawing characters at three UTF-8
    // bytes each make 120 bytes. Zero or a negative count gives an empty string.
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

const std::string title = "               Kestle v2.0 Upgrade Utility\n"
                          "\n"
                          "               Converts the door's data files of the previous version\n";
// Calls repeated() during start-up, so that function has to stay above it. It ends in two line
// ends, which leaves a blank line before whatever a test appends.
const std::string progressHead = "        Kestle v2.0    UpGrade Utility\n"
                                 "        " +
                                 repeated("\u2500", 40) + "\n\n";
const std::string mustRun = "\n        You Must Run This Utility From The Kestle Directory!\n";

// Compared element by element with dir.names(), so the order matters as much as the names. There
// is no msgc.dat, and a leftover such as user.cpy would make the comparison fail.
const std::vector<std::string> upgradedNames = {"main.dat", "msga.dat", "msgb.dat", "msgd.dat", "msge.dat",
                                                "msgf.dat", "msgg.dat", "msgh.dat", "user.dat"};

// A door of the previous version in a directory of its own, written by the constructor. The runs
// work on that same directory and build on each other: sweep() after upgrade() sees the converted
// files.
struct PreviousDoor {
    e2e::TempDir dir;
    PreviousDoor() { door_layout::writePreviousDoor(dir.path()); }

    // Takes a snapshot of name to content, so comparing two of them with == reveals a file added,
    // removed or changed.
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> out;
        for (const std::string &name : dir.names())
            out[name] = *dir.get(name);
        return out;
    }
    e2e::RunResult upgrade() const { return e2e::runIn(dir.path(), e2e::ksliftPath()); }
    e2e::RunResult sweep(std::vector<std::string> arguments = {}) const
    {
        e2e::RunOptions options;
        options.arguments = std::move(arguments);
        return e2e::runIn(dir.path(), e2e::ksweepPath(), options);
    }
};

// Cuts out the fixed-size record at a zero-based index and decodes it. With 105-byte user records,
// index 8 starts at byte 840. An index past the end of the bytes throws, so the tests assert the
// file size before they use it.
template <typename Record> Record recordOf(const std::string &bytes, std::size_t index)
{
    return Record::decode(std::string_view(bytes).substr(index * Record::size, Record::size));
}

} // namespace

TEST(KsliftUpgrade, ConvertsThePreviousDoorAndKsweepAcceptsIt)
{
    PreviousDoor door;
    // Has to be taken before the upgrade, which replaces these files; the old bytes are needed
    // below to show what was carried over.
    const auto before = door.files();
    const e2e::RunResult upgrade = door.upgrade();
    EXPECT_EQ(upgrade.status, 0);
    // Redirected, each counter appears once, with its last value.
    EXPECT_EQ(upgrade.out, title + progressHead +
                               "        User Records... 15\n\n"
                               "        Converting Messages... 25\n\n"
                               "        Finished.\n\n\n");
    EXPECT_EQ(upgrade.err, "");
    ASSERT_EQ(door.dir.names(), upgradedNames);

    const std::string users = *door.dir.get("user.dat");
    // The 15 records agree with the last user counter on the screen. Each grew from 89 to 105
    // bytes.
    ASSERT_EQ(users.size(), 15u * 105);
    const auto first = recordOf<common::UserRecord>(users, 0);
    EXPECT_EQ(first.loginName, "NIGHTOWL");
    EXPECT_EQ(first.displayName, "Night Owl");
    EXPECT_EQ(recordOf<common::UserRecord>(users, 8).displayName, " ");
    // The 16 bytes added to a user record follow its old 89 and start as zeros; this is the tail
    // of record 0.
    EXPECT_EQ(users.substr(89, 16), std::string(16, '\0'));
    // Record 4 starts at byte 420 in the new file and at 356 in the old one, because the record
    // sizes differ. Its first 73 bytes must come through unchanged.
    EXPECT_EQ(users.substr(4 * 105, 73), before.at("user.dat").substr(4 * 89, 73)) << "SYSOP, already clean";

    const std::string areas = *door.dir.get("main.dat");
    // 16 area slots of 66 bytes each.
    ASSERT_EQ(areas.size(), 1056u);
    // Exactly 32 characters, ending in the middle of the text.
    EXPECT_EQ(recordOf<common::AreaRecord>(areas, 3).name, "Conversations About Everything E");
    // The last eight of the 16 slots must hold the vacant mark in both texts and a zero count.
    for (std::size_t n = 8; n < 16; ++n)
        EXPECT_EQ(recordOf<common::AreaRecord>(areas, n),
                  (common::AreaRecord{common::vacantMark, common::vacantMark, 0}));

    const std::string base = *door.dir.get("msgb.dat");
    const std::string old = before.at("msgb.dat");
    ASSERT_EQ(base.size(), 5u * 1220);
    for (std::size_t j = 0; j < 5; ++j) {
        // A message keeps its old 1189 bytes and gains 31 behind them. Message 1, for example,
        // moves from byte 1189 to byte 1220, so each side needs its own step.
        EXPECT_EQ(base.substr(j * 1220, 1189), old.substr(j * 1189, 1189));
        EXPECT_EQ(recordOf<common::MessageRecord>(base, j).to, "All");
    }
    // An area without messages must still have its file, with nothing in it; a missing file would
    // not compare equal to an empty string.
    EXPECT_EQ(door.dir.get("msgf.dat"), "");

    const e2e::RunResult show = door.sweep({"/S"});
    EXPECT_EQ(show.status, 0);
    EXPECT_NE(show.out.find("Conversations About Everything E "), std::string::npos) << show.out;
    EXPECT_EQ(show.out.find("Run KSLIFT20"), std::string::npos);

    // The night frees the area whose last message is old and the one whose
    // owner (a display name that had trailing blanks) has not called.
    const e2e::RunResult night = door.sweep();
    EXPECT_EQ(night.status, 0);
    EXPECT_NE(night.out.find("Removing Retro Games...  \n"), std::string::npos) << night.out;
    EXPECT_NE(night.out.find("Removing Poetry Nook...  \n"), std::string::npos);
    EXPECT_NE(night.out.find("Done..."), std::string::npos);
    EXPECT_EQ(door.dir.get("log.txt"), "Retro Games  removed on 03/05/96 due to inactivity.\r\n"
                                       "Poetry Nook  removed on 03/05/96 due to inactivity.\r\n");
    const std::string noticed = *door.dir.get("msgb.dat");
    // KSWEEP20 appends one message to the five already there, and the next check shows that it
    // leaves those byte for byte as they were.
    ASSERT_EQ(noticed.size(), 6u * 1220);
    EXPECT_EQ(noticed.substr(0, 5 * 1220), base);
    EXPECT_EQ(recordOf<common::MessageRecord>(noticed, 5).number, 6);
    // The freed slot is not vacant: it gets its own owner and name, and its count of 6 matches the
    // number of the message just added.
    EXPECT_EQ(recordOf<common::AreaRecord>(*door.dir.get("main.dat"), 1),
              (common::AreaRecord{"none", "Abandoned!", 6}));
}

// The second run is told apart by its text alone: it exits with 0 and leaves standard error empty,
// like a run that converted.
TEST(KsliftUpgrade, SecondRunIsRefused)
{
    PreviousDoor door;
    ASSERT_EQ(door.upgrade().status, 0);
    // Taken after the first upgrade, so the final comparison shows that the second run did not
    // lengthen the records again.
    const auto upgraded = door.files();
    const e2e::RunResult again = door.upgrade();
    EXPECT_EQ(again.status, 0); // nothing is left to do
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out, title + progressHead + "        You Only Need To Run This Utility ONE Time!\n");
    EXPECT_EQ(door.files(), upgraded);
}

// With main.dat missing, user.dat is still there and could be converted, so the unchanged files
// show that both are checked before either is touched.
TEST(KsliftUpgrade, RefusesWithoutUserOrAreaFile)
{
    for (const char *missing : {"user.dat", "main.dat"}) {
        SCOPED_TRACE(missing);
        PreviousDoor door;
        ASSERT_EQ(unlink(door.dir.file(missing).c_str()), 0);
        // Taken after the unlink, so the removed file counts as absent on both sides and must not
        // be created by the run.
        const auto before = door.files();
        const e2e::RunResult result = door.upgrade();
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "KSLIFT20: cannot open " + std::string(missing) +
                                  ": No such file or directory; nothing was converted: run KSLIFT20 in the door's "
                                  "directory\n");
        // The screen names the file in capitals, while standard error uses the name as it is on
        // disk.
        const std::string name = std::string(missing) == "user.dat" ? "USER.DAT" : "MAIN.DAT";
        EXPECT_EQ(result.out, title + progressHead + "        " + name + " Not Found!\n" + mustRun);
        EXPECT_EQ(door.files(), before);
    }
}

// Unlike the redirected run, the title is not expected here: the progress screen has replaced it,
// and each counter shows just its last value because it is rewritten in place.
TEST(KsliftUpgrade, ProgressScreenInATerminal)
{
    PreviousDoor door;
    // The shell stays a moment after the program, so that the last screen
    // can be read while the pane is still alive.
    e2e::TerminalSession terminal(door.dir.path(), e2e::fakeTimeAssignments() + " " + e2e::ksliftPath() +
                                                       "; status=$?; sleep 2; exit $status");
    ASSERT_TRUE(terminal.waitFor("Finished."));
    const std::string screen = terminal.capture();
    const std::string coloured = terminal.capture(true);
    // The 9 is the length of "Finished.", so the blank rest of the screen is left out of the
    // comparison.
    EXPECT_EQ(screen.substr(0, screen.find("Finished.") + 9), "        Kestle v2.0    UpGrade Utility\n"
                                                              "        " +
                                                                  repeated("\u2500", 40) +
                                                                  "\n\n"
                                                                  "        User Records... 15\n\n"
                                                                  "        Converting Messages... 25\n\n"
                                                                  "        Finished.");
    EXPECT_NE(coloured.find("\x1b[91m        Kestle v2.0  \x1b[92m  UpGrade Utility"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\x1b[93m        \u2500"), std::string::npos);
    // Here the blue begins after the indentation, while on the messages line below it begins
    // before, so the blanks stand on different sides of the colour code.
    EXPECT_NE(coloured.find("\x1b[94mUser Records... \x1b[91m15"), std::string::npos);
    EXPECT_NE(coloured.find("\x1b[94m        Converting Messages... \x1b[91m25"), std::string::npos);
    EXPECT_NE(coloured.find("\x1b[94m        Finished."), std::string::npos);
    EXPECT_EQ(terminal.waitForExit(), 0);
}

// The upgrade runs as root on files of user and group 65534, so a replacement that merely took the
// identity of the running process would show up as owned by 0.
TEST(KsliftUpgrade, ReplacedFilesKeepTheirOwnerGroupAndMode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the files to another user";
    PreviousDoor door;
    const std::vector<std::string> replaced = {"main.dat", "msga.dat", "msgb.dat", "msgd.dat", "msge.dat",
                                               "msgf.dat", "msgg.dat", "msgh.dat", "user.dat"};
    std::map<std::string, mode_t> modes;
    // The modes rotate through 0640, 0664 and 0600, starting with 0640 for main.dat, so one fixed
    // mode for all files cannot pass. 0664 also reveals a mode cut down by a usual umask of 022,
    // which would leave 0644.
    mode_t mode = 0600;
    for (const std::string &name : replaced) {
        mode = mode == 0600 ? 0640 : mode == 0640 ? 0664 : 0600;
        modes[name] = mode;
        ASSERT_EQ(chown(door.dir.file(name).c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(door.dir.file(name).c_str(), mode), 0);
    }
    ASSERT_EQ(door.upgrade().status, 0);
    ASSERT_EQ(door.dir.names(), upgradedNames);
    for (const std::string &name : replaced) {
        SCOPED_TRACE(name);
        struct stat info {};
        ASSERT_EQ(stat(door.dir.file(name).c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
        // The mask drops the file type bits that st_mode carries beside the permissions.
        EXPECT_EQ(info.st_mode & 07777, modes[name]);
    }
}
