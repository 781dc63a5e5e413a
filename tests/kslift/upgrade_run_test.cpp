// Whole upgrade runs over the test doubles: the screens, the files left
// behind, the refusals and the failures of every temporary file.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "kslift/kslift_program.h"
#include "platform/letter_case.h"
#include "tests/kslift/previous_files.h"
#include "tests/kslift/upgrade_test_support.h"

using testing_doubles::Op;
using testing_doubles::TestHost;
using namespace previous_files;
using namespace upgrade_test;

namespace {

// The rule runs from column 9 to 48 after a margin of eight spaces, so the colour check on row 2
// spans 48 columns from column 1.
const std::string rule40(40, '\xC4');
using Files = std::map<std::string, std::string>;

// The door of previous_files::putDoor after a complete upgrade.
Files upgradedDoor(const Files &before)
{
    // Only these four names are returned. sameFiles also reports names it did not expect, so a
    // comparison with this map demands that the settings files and the temporaries are gone.
    // `before` must hold all four names, as `at` throws for one that is missing.
    return {{"main.dat", convertedAreas(before.at("main.dat"))},
            {"msga.dat", convertedMessages(before.at("msga.dat"))},
            {"msgb.dat", convertedMessages(before.at("msgb.dat"))},
            {"user.dat", convertedUsers(before.at("user.dat"))}};
}

} // namespace

// The title screen is replaced by the progress screen during the run, so the hook copies it at the
// first file operation. The progress screen is still there when the run returns and is read
// directly.
TEST(UpgradeRun, ConvertsTheDoorAndShowsTheProgressScreen)
{
    TestHost t;
    putDoor(t.files);
    const Files before = t.files.contents();
    std::vector<std::string> titleRows;
    std::vector<int> titleColours;
    bool renamesHeld = true;
    // The hook is called before an operation takes effect. If the run touched no file at all,
    // titleRows would stay empty and the comparison below would fail.
    t.files.beforeOperation = [&](Op op, const std::string &) {
        if (titleRows.empty())
            for (int r = 1; r <= 4; ++r)
                titleRows.push_back(t.console.rowText(r));
        // Arguments are column, row and width: 15 spaces put the title at column 16, and "Kestle
        // v2.0 Upgrade Utility" is 27 characters long.
        if (titleColours.empty())
            titleColours = {t.console.colourOf(16, 1, 27), t.console.colourOf(16, 3, 10)};
        // A depth of zero means that no critical section is open. One such rename is enough to
        // clear the flag, and nothing sets it again.
        if (op == Op::rename && t.signals.depth == 0)
            renamesHeld = false;
    };

    EXPECT_EQ(runUpgrade(t), 0);

    EXPECT_EQ(titleRows,
              (std::vector<std::string>{"               Kestle v2.0 Upgrade Utility", "",
                                        "               Converts the door's data files of the previous version", ""}));
    EXPECT_EQ(titleColours, (std::vector<int>{9, 12}));
    EXPECT_TRUE(t.signals.breakOff);
    // A run that succeeds waits once, for the title screen. Refusals and disk errors add a second
    // wait of 5000, which the tests below look for.
    EXPECT_EQ(t.clock.waits, (std::vector<int>{2000}));

    const auto &s = t.console;
    EXPECT_EQ(s.rowText(1), "        Kestle v2.0    UpGrade Utility");
    // The colour changes inside the gap between the two titles: eight spaces and "Kestle v2.0" end
    // at column 19, and two of the four spaces after them still belong to the first colour. The
    // second starts at column 22.
    EXPECT_EQ(s.colourOf(1, 1, 21), 12);
    EXPECT_EQ(s.colourOf(22, 1, 17), 10);
    EXPECT_EQ(s.rowText(2), "        " + rule40);
    EXPECT_EQ(s.colourOf(1, 2, 48), 14);
    EXPECT_EQ(s.rowText(3), "");
    EXPECT_EQ(s.rowText(4), "        User Records... 3");
    EXPECT_EQ(s.colourOf(1, 4, 8), 14);
    // The margin and "User Records... " fill columns 1 to 24, so the counter starts at column 25.
    // In the same way "Converting Messages... " ends at column 31 and its counter starts at 32.
    EXPECT_EQ(s.colourOf(9, 4, 16), 9);
    EXPECT_EQ(s.colourOf(25, 4, 1), 12);
    EXPECT_EQ(s.rowText(5), "");
    // One total covers all the bases: 10 messages of msga.dat and 5 of msgb.dat.
    EXPECT_EQ(s.rowText(6), "        Converting Messages... 15");
    EXPECT_EQ(s.colourOf(1, 6, 31), 9);
    EXPECT_EQ(s.colourOf(32, 6, 2), 12);
    EXPECT_EQ(s.rowText(7), "");
    EXPECT_EQ(s.rowText(8), "        Finished.");
    EXPECT_EQ(s.colourOf(1, 8, 17), 9);
    EXPECT_EQ(s.rowText(9) + s.rowText(10), "");
    EXPECT_EQ(s.cursorRow(), 11);
    EXPECT_EQ(s.cursorColumn(), 1);
    // The first run of three line ends must be the very end of the output, so there is none
    // earlier and nothing follows it. From row 8 they take the cursor to row 11, column 1, as
    // checked above.
    EXPECT_TRUE(s.transcript.find("\n\n\n") == s.transcript.size() - 3) << "three line ends after Finished.";

    EXPECT_TRUE(sameFiles(t.files.contents(), upgradedDoor(before)));
    EXPECT_TRUE(renamesHeld) << "a file is replaced inside a critical section";
}

// The transcript keeps all the text in the order it was written, while rowText gives what is left
// on the screen. Together they show that the counter was drawn for each record and that each
// number covered the last.
TEST(UpgradeRun, CountersOverwriteInPlaceAndRunOnAcrossLetters)
{
    TestHost t;
    putDoor(t.files);
    t.files.put("user.dat", users(12));
    EXPECT_EQ(runUpgrade(t), 0);
    // Every counter was written at its column, each over the one before.
    const std::string &out = t.console.transcript;
    // These are the numbers 1 to 12 written one after another. Twelve users, not three, take the
    // counter past one digit.
    EXPECT_NE(out.find("User Records... 123456789101112"), std::string::npos);
    // The number 11 is the first message of msgb.dat: the count goes on from the 10 of msga.dat
    // and does not start again at 1.
    EXPECT_NE(out.find("Converting Messages... 123456789101112131415"), std::string::npos);
    EXPECT_EQ(t.console.rowText(4), "        User Records... 12");
    EXPECT_EQ(t.console.rowText(6), "        Converting Messages... 15");
}

// Only a door already converted ends with 0: every other refusal leaves
// the upgrade undone, and says why on standard error.
TEST(UpgradeRun, RefusalsChangeNoFile)
{
    // `arrange` changes a complete door into the one to be refused. `colours` is left empty where
    // the colours of the same screen are already checked by another case.
    struct Case {
        const char *what;
        std::function<void(testing_doubles::MemoryDirectory &)> arrange;
        std::vector<std::string> rows;            // rows 4 to 6
        std::vector<std::pair<int, int>> colours; // (column, colour) on row 4
        int status;
        std::vector<std::string> errors;
    };
    const std::string notConverted = "; nothing was converted";
    // The advice about the directory goes with a file that is missing. A file that is there but
    // cannot be opened for writing gets `notConverted` alone, though the screen says "Not Found!"
    // for both.
    const std::string notADoor = notConverted + ": run KSLIFT20 in the door's directory";
    const std::string userNotFound = "        USER.DAT Not Found!";
    const std::string mainNotFound = "        MAIN.DAT Not Found!";
    const std::string mustRun = "        You Must Run This Utility From The Kestle Directory!";
    const std::string oneTime = "        You Only Need To Run This Utility ONE Time!";
    // Neither layout's size: the same screen and wait, but a failure.
    const auto neither = [](int bytes) {
        // The sizes in the cases lie just outside what is accepted: 630 is nine records of 70, 490
        // is seven, and 1055 is one byte short of 16 records of 66.
        return "KSLIFT20: main.dat holds " + std::to_string(bytes) +
               " bytes, neither the previous layout (8 records of 70 bytes) nor the 2.0 one (16 of 66); nothing "
               "was converted: restore main.dat from a copy";
    };
    // This failure comes after the checks of the door, when the progress row is already on the
    // screen, so the message stands where the counter would have been.
    const std::string diskError = "        User Records... Disk Error!";
    const Case cases[] = {
        {"user.dat missing",
         [](auto &f) { f.erase("user.dat"); },
         {userNotFound, "", mustRun},
         {{9, 10}, {18, 9}},
         1,
         {"KSLIFT20: cannot open user.dat: No such file or directory" + notADoor}},
        {"user.dat read-only",
         [](auto &f) {
             // The file stays in the directory and only opening it fails. The reason on standard
             // error therefore differs from that of a missing file, while the rows on the screen
             // are the same.
             f.faultError = EACCES;
             f.failOn(Op::open, "user.dat");
         },
         {userNotFound, "", mustRun},
         {},
         1,
         {"KSLIFT20: cannot write user.dat: Permission denied" + notConverted}},
        {"main.dat missing",
         [](auto &f) { f.erase("main.dat"); },
         {mainNotFound, "", mustRun},
         {{9, 10}, {18, 9}},
         1,
         {"KSLIFT20: cannot open main.dat: No such file or directory" + notADoor}},
        {"main.dat read-only",
         [](auto &f) {
             // Another error number on the same path shows that the reason carries the error's own
             // text and not a fixed one.
             f.faultError = EROFS;
             f.failOn(Op::open, "main.dat");
         },
         {mainNotFound, "", mustRun},
         {},
         1,
         {"KSLIFT20: cannot write main.dat: Read-only file system" + notConverted}},
        {"main.dat's size cannot be taken",
         [](auto &f) { f.failOn(Op::size, "main.dat"); },
         {mainNotFound, "", mustRun},
         {},
         1,
         {"KSLIFT20: cannot read main.dat: Input/output error" + notConverted}},
        {"main.dat of 9 records",
         [](auto &f) { f.put("main.dat", areas() + areaRecord("x", "y", 1)); },
         {oneTime, "", ""},
         {{9, 9}},
         1,
         {neither(630)}},
        {"main.dat of 7 records",
         [](auto &f) { f.put("main.dat", areas().substr(0, 7 * 70)); },
         {oneTime, "", ""},
         {},
         1,
         {neither(490)}},
        {"main.dat of 16 records and a part",
         [](auto &f) {
             // 1057 bytes are 16 whole records of 66 and one byte over, which still counts as
             // converted. One byte fewer than 1056, in the next case, does not.
             f.put("main.dat", convertedAreas(areas()) + "x");
             f.put("main2.dat", std::string(112, '6')); // a 2.0 one stays
         },
         {oneTime, "", ""},
         {},
         0,
         {}},
        {"main.dat one byte short of 16 records",
         [](auto &f) { f.put("main.dat", convertedAreas(areas()).substr(1)); },
         {oneTime, "", ""},
         {},
         1,
         {neither(1055)}},
        {"main.dat empty", [](auto &f) { f.put("main.dat", ""); }, {oneTime, "", ""}, {}, 1, {neither(0)}},
        {"main.dat already converted",
         [](auto &f) {
             f.put("main.dat", convertedAreas(areas()));
             // putDoor's main2.dat has 56 bytes, the previous layout's size, and beside a
             // converted main.dat the upgrade would delete it with a warning. At 112 bytes it
             // stays, so this case can expect no change and no error text.
             f.put("main2.dat", std::string(112, '6'));
         },
         {oneTime, "", ""},
         {},
         0,
         {}},
        {"user.cpy cannot be created",
         [](auto &f) {
             // Creating user.cpy is the first step that writes anything, so a failure here can
             // still say that nothing was converted.
             f.faultError = ENOSPC;
             f.failOn(Op::create, "user.cpy");
         },
         {diskError, "", ""},
         {{9, 9}, {25, 9}},
         1,
         {"KSLIFT20: cannot create user.cpy: No space left on device" + notConverted +
          ": run KSLIFT20 again once this is mended"}},
    };
    // Each case gets a host of its own, so no fault, wait or error text carries over from the one
    // before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestHost t;
        putDoor(t.files);
        c.arrange(t.files);
        // Taken after `arrange`, so that the comparison shows only what the run did and not what
        // the case set up.
        const Files before = t.files.contents();
        EXPECT_EQ(runUpgrade(t), c.status);
        EXPECT_EQ(t.console.errors, c.errors);
        EXPECT_TRUE(sameFiles(t.files.contents(), before));
        EXPECT_EQ(t.console.rowText(1), "        Kestle v2.0    UpGrade Utility");
        EXPECT_EQ((std::vector<std::string>{t.console.rowText(4), t.console.rowText(5), t.console.rowText(6)}), c.rows);
        // Each pair checks one cell, the first of a word: column 9 starts "USER.DAT" and column 18
        // starts "Not Found!", which has another colour.
        for (auto [column, colour] : c.colours)
            EXPECT_EQ(t.console.cell(column, 4).colour, colour) << "column " << column;
        EXPECT_EQ(t.console.rowText(8), "");
        // The wait of 2000 belongs to the title screen and the 5000 to the refusal, which stays
        // readable that long before the program ends.
        EXPECT_EQ(t.clock.waits, (std::vector<int>{2000, 5000}));
    }
}

// A first argument beginning with "-" that is no long option is refused
// before the title screen: no file is looked at, nothing waits.
TEST(UpgradeRun, DashFirstArgumentIsRefusedBeforeAnything)
{
    for (const char *argument : {"-h", "-x", "-", "--dry-run"}) {
        TestHost t;
        putDoor(t.files);
        // Counted after putDoor, so that filling the door cannot hide or imitate an operation of
        // the program.
        const long before = t.files.operationCount();
        // Status 2 sets a wrong command line apart from an upgrade that was refused or failed,
        // which ends with 1.
        EXPECT_EQ(kslift::runKsliftProgram(t.host, argument, "1"), 2) << argument;
        EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSLIFT20: unknown option '" + std::string(argument) +
                                                             "'; try 'KSLIFT20 --help'"})
            << argument;
        EXPECT_EQ(t.console.transcript, "") << argument;
        EXPECT_TRUE(t.clock.waits.empty()) << argument;
        EXPECT_EQ(t.files.operationCount(), before) << argument;
    }
}

// The failure is the one of the "user.cpy cannot be created" case above, with another error
// number. Only the words "as bbs (the owner of /srv/bbs/k)" are added, so that a denied permission
// is read against the right user.
TEST(UpgradeRun, AsTheIdentityRootTookTheReasonSaysAsWhom)
{
    TestHost t;
    putDoor(t.files);
    t.files.faultError = EACCES;
    t.files.failOn(Op::create, "user.cpy");
    EXPECT_EQ(kslift::runKsliftProgram(t.host, "", "1", std::nullopt, platform::TakenIdentity{"bbs", "/srv/bbs/k"}), 1);
    EXPECT_EQ(t.console.errors,
              std::vector<std::string>{"KSLIFT20: cannot create user.cpy as bbs (the owner of /srv/bbs/k): "
                                       "Permission denied; nothing was converted: run KSLIFT20 again once this is "
                                       "mended"});
}

// A signal ends the program as it comes, or once the file being replaced
// is whole; what it is told to say depends on how far the upgrade got.
TEST(UpgradeRun, ASignalBeforeTheUpgradeIsCompleteIsToldToSaySo)
{
    // The note is in force from the first replacement until the last. notesAtRelease records it as
    // each critical section is left, and endNote is what still stands after the run.
    const std::string note = "KSLIFT20: stopped before the upgrade was complete; running KSLIFT20 again finishes it";

    TestHost clean;
    putDoor(clean.files);
    EXPECT_EQ(runUpgrade(clean), 0);
    // user.dat, msga.dat, msgb.dat, then main.dat, whose replacement
    // completes the upgrade before its section is left.
    EXPECT_EQ(clean.signals.notesAtRelease, (std::vector<std::string>{note, note, note, ""}));
    EXPECT_EQ(clean.signals.endNote, "");

    // A refusal comes before the first conversion, so there is no half-done upgrade for a signal
    // to report. The same holds for the door already converted below.
    TestHost refused;
    putDoor(refused.files);
    refused.files.erase("user.dat");
    EXPECT_EQ(runUpgrade(refused), 1);
    EXPECT_EQ(refused.signals.endNote, ""); // nothing was begun

    TestHost converted;
    putDoor(converted.files);
    converted.files.put("main.dat", convertedAreas(areas()));
    EXPECT_EQ(runUpgrade(converted), 0);
    EXPECT_EQ(converted.signals.endNote, "");

    TestHost failed;
    putDoor(failed.files);
    // By the time main.cpy is created the users and the bases are converted, so the upgrade is
    // begun and not complete, and the note has to stay.
    failed.files.failOn(Op::create, "main.cpy");
    EXPECT_EQ(runUpgrade(failed), 1);
    EXPECT_EQ(failed.signals.endNote, note); // during the wait after "Disk Error!"
}

TEST(UpgradeRun, MainDatWithAFewBytesOverEightRecordsIsAccepted)
{
    TestHost t;
    putDoor(t.files);
    // 575 bytes are eight whole records of 70 and 15 bytes over. The extra bytes are not carried
    // into the converted file.
    t.files.put("main.dat", areas() + std::string(15, 'x')); // 575 bytes
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_EQ(t.console.rowText(8), "        Finished.");
    EXPECT_TRUE(sameBytes(t.files.get("main.dat"), convertedAreas(areas())));
}

TEST(UpgradeRun, MainDatThatCannotBeOpenedAgainEndsWithoutAMessageOnTheScreen)
{
    TestHost t;
    putDoor(t.files);
    const Files before = t.files.contents();
    // The 1 lets one open pass: the first is the check at the start, which must succeed, and the
    // second is the one that begins the conversion of main.dat.
    t.files.failOn(Op::open, "main.dat", 1);
    EXPECT_EQ(runUpgrade(t), 1);
    EXPECT_EQ(t.console.errors, std::vector<std::string>{"KSLIFT20: cannot open main.dat: Input/output error; main.dat "
                                                         "is not converted: run KSLIFT20 again once this is mended"});
    // main.dat comes last, so everything else is upgraded and the settings files are already
    // deleted. The next run finds main.dat in the previous layout and can finish.
    Files expected = upgradedDoor(before);
    expected["main.dat"] = before.at("main.dat");
    EXPECT_TRUE(sameFiles(t.files.contents(), expected));
    EXPECT_EQ(t.console.rowText(6), "        Converting Messages... 15");
    // Unlike a failure at main.cpy, this one shows no "Disk Error!" and has no wait of 5000.
    // Standard error and the status are the only signs of it.
    EXPECT_EQ(t.console.rowText(8), "");
    EXPECT_EQ(t.clock.waits, (std::vector<int>{2000}));
}

// A failed step at a temporary file, or a failed read of the file it
// converts: the temporary file is gone, the old file is as it was, and the
// run ends with status 1 and the failure.
TEST(UpgradeRun, FailedStepAtATemporaryFileKeepsTheOldFile)
{
    // `operation` is kept apart from `op` because the two do not map one to one: a failed sync or
    // close is reported as a write, and a failed size as a read.
    struct Case {
        Op op;
        std::string name;
        int skip;
        std::string operation; // as the reason words it
    };
    const Case cases[] = {
        // Records are read and written a block at a time: each of these
        // small files is one read and one write, and main.cpy's second
        // write is the block of the eight vacant areas.
        {Op::create, "user.cpy", 0, "create"}, {Op::write, "user.cpy", 0, "write"},
        {Op::sync, "user.cpy", 0, "write"},    {Op::close, "user.cpy", 0, "write"},
        {Op::rename, "user.cpy", 0, "rename"}, {Op::read, "user.dat", 0, "read"},
        {Op::size, "user.dat", 0, "read"},     {Op::create, "main.cpy", 0, "create"},
        {Op::write, "main.cpy", 1, "write"},   {Op::sync, "main.cpy", 0, "write"},
        {Op::close, "main.cpy", 0, "write"},   {Op::rename, "main.cpy", 0, "rename"},
        {Op::read, "main.dat", 0, "read"},     {Op::create, "msgb.tmp", 0, "create"},
        {Op::write, "msgb.tmp", 0, "write"},   {Op::sync, "msgb.tmp", 0, "write"},
        {Op::close, "msgb.tmp", 0, "write"},   {Op::rename, "msgb.tmp", 0, "rename"},
        {Op::read, "msgb.dat", 0, "read"},     {Op::open, "msgb.dat", 0, "open"},
        {Op::size, "msgb.dat", 0, "read"},
    };
    // Indexed by the value of Op, so the names must stay in the order in which Op declares them.
    // They are used only in the trace text.
    const char *opNames[] = {"open", "create", "size", "read", "write", "sync", "close", "remove", "rename"};
    const std::string mend = ": run KSLIFT20 again once this is mended";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(opNames[static_cast<int>(c.op)]) + " of " + c.name);
        TestHost t;
        putDoor(t.files);
        const Files before = t.files.contents();
        t.files.failOn(c.op, c.name, c.skip, 1);
        EXPECT_EQ(runUpgrade(t), 1);
        const Files after = t.files.contents();
        const Files upgraded = upgradedDoor(before);
        EXPECT_EQ(t.clock.waits, (std::vector<int>{2000, 5000}));
        const std::string reason = "KSLIFT20: cannot " + c.operation + " " + c.name + ": Input/output error; ";

        // rfind from position 0 is a test for a prefix, so user.cpy and user.dat share this
        // branch. The users are converted first, and a failure there leaves the whole door as it
        // was.
        if (c.name.rfind("user", 0) == 0) {
            EXPECT_TRUE(sameFiles(after, before));
            EXPECT_EQ(t.console.rowText(4), "        User Records... Disk Error!");
            EXPECT_EQ(t.console.colourOf(25, 4, 11), 9);
            EXPECT_EQ(t.console.rowText(6), "");
            EXPECT_EQ(t.console.errors, std::vector<std::string>{reason + "nothing was converted" + mend});
        } else if (c.name.rfind("main", 0) == 0) {
            // Everything but the area directory; the settings files are gone.
            Files expected = upgraded;
            // Starting from the upgraded door also demands that main.cpy is gone, even where its
            // write, sync, close or rename failed after it had been created.
            expected["main.dat"] = before.at("main.dat");
            EXPECT_TRUE(sameFiles(after, expected));
            EXPECT_EQ(t.console.rowText(6), "        Converting Messages... 15");
            EXPECT_EQ(t.console.rowText(8), "        Disk Error!");
            EXPECT_EQ(t.console.errors, std::vector<std::string>{reason + "main.dat is not converted" + mend});
        } else {
            // msgb.dat stays behind uncounted, so main.dat and the settings
            // files stay as they were for the next run.
            Files expected = before;
            // The other files were finished before msgb.dat and keep their new layout, so the next
            // run has only msgb.dat and main.dat left to convert.
            expected["user.dat"] = upgraded.at("user.dat");
            expected["msga.dat"] = upgraded.at("msga.dat");
            EXPECT_TRUE(sameFiles(after, expected));
            // The total is that of msga.dat alone, even when msgb.tmp fails at its rename, by
            // which time all five messages have been written to it.
            EXPECT_EQ(t.console.rowText(6), "        Converting Messages... 10");
            EXPECT_EQ(t.console.rowText(8), "        Disk Error!");
            EXPECT_EQ(t.console.colourOf(1, 8, 19), 9);
            EXPECT_EQ(t.console.errors,
                      std::vector<std::string>{reason + "msgb.dat and main.dat are not converted" + mend});
        }
    }
}

// A base that fails does not stop the ones after it from being tried. The reason keeps the first
// failure, here the write of msgb.tmp, but the list of files also names msgd.dat. The bases that
// do not exist are not listed.
TEST(UpgradeRun, EveryBaseLeftBehindIsNamedWithTheFirstReason)
{
    TestHost t;
    putDoor(t.files);
    t.files.put("msgd.dat", messages(2, 400));
    t.files.faultError = ENOSPC;
    t.files.failOn(Op::write, "msgb.tmp");
    t.files.failOn(Op::create, "msgd.tmp");
    EXPECT_EQ(runUpgrade(t), 1);
    EXPECT_EQ(t.console.rowText(8), "        Disk Error!");
    EXPECT_EQ(t.console.errors,
              std::vector<std::string>{"KSLIFT20: cannot write msgb.tmp: No space left on device; msgb.dat, msgd.dat "
                                       "and main.dat are not converted: run KSLIFT20 again once this is mended"});
    EXPECT_TRUE(sameBytes(t.files.get("msga.dat"), convertedMessages(messages(10, 1))));
}

// No records means no counter: the row ends after the dots and shows no 0.
TEST(UpgradeRun, EmptyUserFileIsReplacedByAnEmptyOne)
{
    TestHost t;
    putDoor(t.files);
    t.files.put("user.dat", "");
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_EQ(t.console.rowText(4), "        User Records...");
    EXPECT_EQ(t.files.get("user.dat"), "");
    EXPECT_EQ(t.console.rowText(8), "        Finished.");
}

TEST(UpgradeRun, PartialRecordsAtTheEndAreNotCarriedOver)
{
    TestHost t;
    putDoor(t.files);
    // Each tail is one byte short of a record, 88 of 89 and 1188 of 1189, the longest that must
    // still be dropped. Neither is counted on the screen.
    t.files.put("user.dat", users(3) + std::string(88, 'u'));
    t.files.put("msga.dat", messages(10) + std::string(1188, 'm'));
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_TRUE(sameBytes(t.files.get("user.dat"), convertedUsers(users(3))));
    EXPECT_TRUE(sameBytes(t.files.get("msga.dat"), convertedMessages(messages(10))));
    EXPECT_EQ(t.console.rowText(4), "        User Records... 3");
    EXPECT_EQ(t.console.rowText(6), "        Converting Messages... 15");
}

TEST(UpgradeRun, MissingAndEmptyBasesArePassedOver)
{
    TestHost t;
    putDoor(t.files);
    // msgc.dat missing, msgd.dat empty, the others hold 1 to 4 messages.
    t.files.put("msgd.dat", "");
    t.files.put("msge.dat", messages(1, 500));
    t.files.put("msgf.dat", messages(2, 600));
    t.files.put("msgg.dat", messages(3, 700));
    t.files.put("msgh.dat", messages(4, 800));
    const Files before = t.files.contents();
    EXPECT_EQ(runUpgrade(t), 0);
    // 10 and 5 from putDoor, then 1, 2, 3 and 4 make 25. The missing and the empty base add
    // nothing and do not end the pass over the letters.
    EXPECT_EQ(t.console.rowText(6), "        Converting Messages... 25");
    EXPECT_EQ(t.console.rowText(8), "        Finished.");
    // upgradedDoor knows only the four files of putDoor, so the further bases have to be added
    // here.
    Files expected = upgradedDoor(before);
    expected["msgd.dat"] = "";
    for (const char *name : {"msge.dat", "msgf.dat", "msgg.dat", "msgh.dat"})
        expected[name] = convertedMessages(before.at(name));
    EXPECT_TRUE(sameFiles(t.files.contents(), expected)); // no msgc.dat, no msgc.tmp
}

// With no base at all the counter is never drawn, but this is no failure, and main.dat is still
// converted.
TEST(UpgradeRun, NothingButMissingBasesShowsNoTotal)
{
    TestHost t;
    putDoor(t.files);
    t.files.erase("msga.dat");
    t.files.erase("msgb.dat");
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_EQ(t.console.rowText(6), "        Converting Messages...");
    EXPECT_EQ(t.console.rowText(8), "        Finished.");
}

TEST(UpgradeRun, UpperCaseNamesFromDosAreKept)
{
    TestHost t;
    putDoor(t.files);
    for (const char *name : {"user.dat", "main.dat", "msga.dat"}) {
        // The copy is made before the lower-case file is erased, as its bytes are read from there.
        // msgb.dat and main2.dat keep lower-case names, which makes this a door of mixed
        // spellings.
        t.files.put(platform::uppered(name), *t.files.get(name));
        t.files.erase(name);
    }
    t.files.erase("maint.dat");
    t.files.put("MAINT.DAT", std::string(20, '\0'));
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_EQ(t.console.rowText(8), "        Finished.");
    EXPECT_TRUE(sameBytes(t.files.get("USER.DAT"), convertedUsers(users(3))));
    EXPECT_TRUE(sameBytes(t.files.get("MAIN.DAT"), convertedAreas(areas())));
    EXPECT_TRUE(sameBytes(t.files.get("MSGA.DAT"), convertedMessages(messages(10, 1))));
    // Upper-case letters sort before lower-case ones, hence msgb.dat at the end. The list also
    // shows that MAINT.DAT was found and deleted under its own spelling, and that no second,
    // lower-case copy was made.
    EXPECT_EQ(t.files.names(), (std::vector<std::string>{"MAIN.DAT", "MSGA.DAT", "USER.DAT", "msgb.dat"}));
}

TEST(UpgradeRun, TemporaryFilesLeftFromAnEarlierRunAreWrittenAnew)
{
    TestHost t;
    putDoor(t.files);
    const Files before = t.files.contents();
    // The leftovers are longer than what replaces them: three users make 315 bytes, the areas 1056
    // and ten messages 12200. Writing over the old bytes without emptying the file first would
    // leave a tail of x's.
    t.files.put("user.cpy", std::string(5000, 'x'));
    t.files.put("main.cpy", std::string(5000, 'x'));
    t.files.put("msga.tmp", std::string(50000, 'x'));
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_TRUE(sameFiles(t.files.contents(), upgradedDoor(before)));
}

// A file that is not there needs no deletion, so its absence must not count as a failed one, which
// would leave main.dat unconverted.
TEST(UpgradeRun, SettingsFilesMissingIsNoError)
{
    TestHost t;
    putDoor(t.files);
    t.files.erase("maint.dat");
    t.files.erase("main2.dat");
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_EQ(t.console.rowText(8), "        Finished.");
    EXPECT_EQ(t.clock.waits, (std::vector<int>{2000}));
}

// This is the door of a run stopped between two bases. Converting a file a second time would ruin
// it, so the run has to recognise the new layout and pass on.
TEST(UpgradeRun, FilesAlreadyConvertedStayAsTheyAre)
{
    TestHost t;
    putDoor(t.files);
    const std::string users2 = convertedUsers(users(4));
    const std::string base2 = convertedMessages(messages(10));
    t.files.put("user.dat", users2);
    t.files.put("msga.dat", base2);
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_TRUE(sameBytes(t.files.get("user.dat"), users2));
    EXPECT_TRUE(sameBytes(t.files.get("msga.dat"), base2));
    EXPECT_TRUE(sameBytes(t.files.get("msgb.dat"), convertedMessages(messages(5, 101))));
    // Users already converted are still counted on the screen, but messages already converted are
    // not: the total below is the 5 of msgb.dat alone.
    EXPECT_EQ(t.console.rowText(4), "        User Records... 4");
    EXPECT_EQ(t.console.colourOf(25, 4, 1), 12);
    EXPECT_EQ(t.console.rowText(6), "        Converting Messages... 5");
    EXPECT_EQ(t.console.rowText(8), "        Finished.");
}

TEST(UpgradeRun, SizeAloneDoesNotMakeAFileConverted)
{
    struct Case {
        const char *what;
        std::string userFile;
        bool converted;
    };
    // 210 bytes read as 105-byte records put a login name's letter where a
    // length byte would be.
    const User longLogin{"abcdefghijklmnopqrst", "Long Login", 0, 0, "030196", {}};
    // 178 bytes of records and 32 zero bytes make 210, or twice 105. A second record of 105 bytes
    // would begin at byte 16 of the second user, in the middle of the 20-letter login name.
    const std::string twoUsersAndMore = userRecord(longLogin) + userRecord(longLogin) + std::string(32, '\0');
    // 9345 bytes: 105 previous records or 89 new ones.
    const std::string both = users(105);
    // 89 records of 105 bytes are 9345 bytes again, the size of `both`, so these two cases can be
    // told apart only by what the files contain.
    const std::string bothConverted = convertedUsers(users(89));
    const Case cases[] = {
        {"210 bytes of previous records", twoUsersAndMore, false},
        {"105 previous records", both, false},
        {"89 converted records", bothConverted, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestHost t;
        putDoor(t.files);
        t.files.put("user.dat", c.userFile);
        EXPECT_EQ(runUpgrade(t), 0);
        EXPECT_TRUE(sameBytes(t.files.get("user.dat"), c.converted ? c.userFile : convertedUsers(c.userFile)));
    }
}

TEST(UpgradeRun, ConvertedBaseOfTheSizeOfBothLayoutsIsRecognised)
{
    // 1189 records of 1220 bytes are also 1220 of 1189.
    TestHost t;
    putDoor(t.files);
    // 1189 and 1220 have no common factor, so 1450580 bytes is the smallest size, apart from zero,
    // that holds whole records of both layouts.
    const std::string base = convertedMessages(messages(1189));
    t.files.put("msga.dat", base);
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_TRUE(sameBytes(t.files.get("msga.dat"), base));
    EXPECT_EQ(t.console.rowText(6), "        Converting Messages... 5");
}

TEST(UpgradeRun, CountsAreNotCutTo16Bits)
{
    TestHost t;
    putDoor(t.files);
    // 32769 is two more than a signed 16-bit number can hold, and would come out as -32767 if the
    // count were cut.
    t.files.put("user.dat", users(32769));
    EXPECT_EQ(runUpgrade(t), 0);
    EXPECT_EQ(t.console.rowText(4), "        User Records... 32769");
    EXPECT_EQ(t.files.get("user.dat")->size(), 32769u * 105);
    // Only the last user is compared, at offset 32768 times the record size of each layout. It
    // shows that the offsets into the file are not cut either.
    EXPECT_TRUE(
        sameBytes(t.files.get("user.dat")->substr(32768u * 105), convertedUsers(users(32769).substr(32768u * 89))));
}
