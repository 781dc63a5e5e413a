/*
 * Checks what freeing a message area leaves in the door's files, first when all goes well and then
 * when a file operation fails. Some tests run a whole night with runKsweep on a door written to an
 * in-memory directory; others build a LoadedRun and call removeArea directly, so that no rule has
 * to find the area due. The removal adds its log line, posts a notice in the area's base, rewrites
 * main.dat and then deletes the private file. A failure up to and including main.dat is rolled
 * back, while one at the private file leaves the area freed and the journal in place for the next
 * night.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ksweep/area_removal.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;
using ksweep::RemovalReason;

namespace {

// Builds the bytes expected in main.dat for a freed area: owner, name, then the message counter as
// two bytes, low byte first. Counter 42 gives 0x2A 0x00. The counter is kept through the freeing,
// not reset, so callers pass the old value plus one.
std::string abandonedRecord(std::int16_t counter)
{
    return counted("none", 30) + counted("Abandoned!", 32) + static_cast<char>(counter & 0xFF) +
           static_cast<char>((counter >> 8) & 0xFF);
}

// The index counts from 0 while areas count from 1, so area 3 is index 2. The new record has the
// length of the one it replaces, which keeps the file's size and the other records as they were;
// comparing against the result therefore also proves that no neighbouring area changed.
std::string withRecord(std::string file, int index, const std::string &record)
{
    file.replace(static_cast<std::size_t>(index) * record.size(), record.size(), record);
    return file;
}

// Area 3 of the worked example: Chat Corner, run by Night Owl, counter 41.
Door chatCornerDoor()
{
    Door door;
    door.area(1, "Busy Bee", "Always Busy", 3);
    door.area(3, "Night Owl", "Chat Corner", 41, "010196");
    door.user("Busy Bee", "030596");
    door.user("Night Owl", "030496");
    return door;
}

// The last number, 41, agrees with the area's counter, so the removal's notice must be number 42.
// Two records of 1220 bytes make 2440 bytes, and the notice is expected from there on.
const std::string chatCornerBase = message(40, "01/19/96  21:00") + message(41, "01/20/96  22:15");

// Frees Chat Corner, area 3, as the inactivity rule does.
int removeChatCorner(LoadedRun &loaded)
{
    // Calls removeArea without the checks that decide whether an area is due, so a test may use
    // any base or counter. The returned value is the status of the run, 0 when the removal
    // succeeded.
    return loaded.run([&] {
        common::ProgramMessages messages;
        ksweep::removeArea(loaded.t.host, loaded.areas, 3, RemovalReason::inactivity, messages);
    });
}

// The removal's notice alone is its part of the base.
int postChatCornerNotice(LoadedRun &loaded)
{
    return removeChatCorner(loaded);
}

} // namespace

// Runs the complete night: the rules must pick area 3 by themselves and leave area 1 alone. The
// base's last message is stamped 01/20/96, 45 days before the clock's 03/05/96.
TEST(RemoveArea, WorkedExampleFreedByInactivity)
{
    const Door door = chatCornerDoor();
    TestHost t;
    door.writeTo(t.files);
    // A message stamped on the very day of the run keeps area 1 active, so its files can serve as
    // the untouched neighbours.
    t.files.put("msga.dat", message(3, "03/05/96  09:00"));
    t.files.put("msgc.dat", chatCornerBase);
    t.files.put("privatea.dat", "a's own");
    t.files.put("privatec.dat", "c's own");

    EXPECT_EQ(runKsweep(t), 0);

    EXPECT_NE(t.console.transcript.find("\nRemoving Chat Corner...  \n"), std::string::npos);
    EXPECT_EQ(t.files.get("log.txt"), "Chat Corner  removed on 03/05/96 due to inactivity.\r\n");
    // The notice follows the two old records, which must survive byte for byte; 42 is the counter
    // 41 raised by one.
    EXPECT_EQ(t.files.get("msgc.dat"), chatCornerBase + goldenNotice("Night Owl", false, 42));
    EXPECT_EQ(t.files.get("main.dat"), withRecord(door.mainDat(), 2, abandonedRecord(42)));
    EXPECT_FALSE(t.files.has("privatec.dat"));
    // Nothing else of the door is touched.
    EXPECT_EQ(t.files.get("privatea.dat"), "a's own");
    EXPECT_EQ(t.files.get("msga.dat"), message(3, "03/05/96  09:00"));
    // The creation dates live apart from main.dat, and freeing an area does not clear its date.
    EXPECT_EQ(t.files.get("main2.dat"), door.datesDat());
    EXPECT_EQ(t.files.get("maint.dat"), door.settings.encode());
    EXPECT_EQ(t.files.get("user.dat"), door.usersDat());
}

TEST(RemoveArea, WorkedExampleFreedByAge)
{
    Door door = chatCornerDoor();
    // An inactivity limit of 0 stops the old base from freeing the area for idleness, so the age
    // rule has to be the one that acts. The log line and the notice's second argument differ
    // accordingly.
    door.settings.inactiveDays = 0;
    door.settings.maxDays = 60; // created 63 days ago
    TestHost t;
    door.writeTo(t.files);
    t.files.put("msgc.dat", chatCornerBase);

    EXPECT_EQ(runKsweep(t), 0);

    EXPECT_EQ(t.files.get("log.txt"), "Chat Corner  removed on 03/05/96  Maximum Days Exceeded!\r\n");
    EXPECT_EQ(t.files.get("msgc.dat"), chatCornerBase + goldenNotice("Night Owl", true, 42));
    EXPECT_EQ(t.files.get("main.dat"), withRecord(door.mainDat(), 2, abandonedRecord(42)));
}

// The cases cover zero padding (9:05 becomes 09:05), midnight as 00:00 and the last minute of a
// year. No base is put in place, so the notice is the whole of msgc.dat.
TEST(RemoveArea, StampAndLogDateComeFromTheClockAtTheRemoval)
{
    const struct {
        platform::DateTime time;
        const char *stamp;
        const char *logDate;
    } cases[] = {
        {{1996, 3, 5, 9, 5}, "03/05/96  09:05", "03/05/96"},
        {{1996, 3, 5, 0, 0}, "03/05/96  00:00", "03/05/96"},
        {{1999, 12, 31, 23, 59}, "12/31/99  23:59", "12/31/99"},
    };
    for (const auto &c : cases) {
        LoadedRun loaded(chatCornerDoor());
        // Set after the LoadedRun is built: a date taken any earlier than the removal would not
        // match the case.
        loaded.t.clock.time = c.time;
        EXPECT_EQ(removeChatCorner(loaded), 0);
        EXPECT_EQ(loaded.t.files.get("msgc.dat"), goldenNotice("Night Owl", false, 42, c.stamp)) << c.stamp;
        EXPECT_EQ(loaded.t.files.get("log.txt"),
                  std::string("Chat Corner  removed on ") + c.logDate + " due to inactivity.\r\n");
    }
}

// Looks at the table in memory as well as at the files, because later steps of the same run read
// the areas from there. The counter goes from -1 to 0, and the creation date stays.
TEST(RemoveArea, TheAreaIsFreedInTheTableAndTheCounterRaised)
{
    Door door = chatCornerDoor();
    door.area(3, "Night Owl", "Chat Corner", -1, "010196"); // a notice numbered 0 is still an ordinary message
    LoadedRun loaded(door);
    ASSERT_EQ(removeChatCorner(loaded), 0);
    EXPECT_EQ(loaded.areas.row(3).owner, "none");
    EXPECT_EQ(loaded.areas.row(3).name, "Abandoned!");
    EXPECT_EQ(loaded.areas.row(3).msgCounter, 0);
    EXPECT_EQ(loaded.areas.row(3).created, "010196");
    EXPECT_EQ(loaded.t.files.get("msgc.dat"), goldenNotice("Night Owl", false, 0));
}

TEST(RemoveArea, ALongOwnerNameStaysWithinTheLine)
{
    Door door = chatCornerDoor();
    // Thirty letters fill the owner field of an area record, the longest owner that the notice has
    // to fit in.
    const std::string owner(30, 'W');
    door.area(3, owner, "Chat Corner", 41);
    LoadedRun loaded(door);
    ASSERT_EQ(removeChatCorner(loaded), 0);
    // Taken out of the optional without a check, which relies on the assertion above: a removal
    // that returned 0 has written the base.
    const std::string notice = *loaded.t.files.get("msgc.dat");
    EXPECT_EQ(notice, goldenNotice(owner, false, 42));
    EXPECT_EQ(static_cast<unsigned char>(notice[49 + 2 * 76]), 72u); // line 3 whole
}

// The landing place follows from the whole records in the base: a partial record at the end is
// written over, and a base holding just the record numbered -1 counts as empty. With more than one
// record, a leading -1 counts like any other.
TEST(PostAreaNotice, LandsWhereTheBaseSaysRowByRow)
{
    const std::string placeholder = message(-1, "030196");
    std::string fiveWithNone;
    for (int n = 1; n <= 4; ++n)
        fiveWithNone += message(37 + n, "02/0" + std::to_string(n) + "/96  12:00");
    // The stamp "none" is no date, yet the record still counts, so the notice goes to index 5. Its
    // number 42 is also the notice's, since the number comes from the area's counter and not from
    // the base.
    fiveWithNone += message(42, "none");

    const struct {
        const char *name;
        bool present;
        std::string before;
        int index; // where the notice lands
    } cases[] = {
        {"missing", false, "", 0},
        {"present, no record", true, "", 0},
        {"a stray part of a record", true, std::string(1219, 'x'), 0},
        {"the lone placeholder", true, placeholder, 0},
        {"one ordinary record", true, message(7, "03/01/96  10:00"), 1},
        {"number -1 followed by a record", true, placeholder + message(1, "03/01/96  10:00"), 2},
        {"five, the last stamped none", true, fiveWithNone, 5},
        {"five and a stray tail", true, fiveWithNone + std::string(100, 'z'), 5},
    };
    for (const auto &c : cases) {
        LoadedRun loaded(chatCornerDoor());
        if (c.present)
            loaded.t.files.put("msgc.dat", c.before);
        ASSERT_EQ(postChatCornerNotice(loaded), 0) << c.name;
        // What must survive is the whole records before the landing place. In the last case 5 *
        // 1220 = 6100 bytes are kept and the 100 stray bytes after them disappear under the
        // notice.
        const std::string kept = c.before.substr(0, static_cast<std::size_t>(c.index) * MessageRecord::size);
        EXPECT_EQ(loaded.t.files.get("msgc.dat"), kept + goldenNotice("Night Owl", false, 42)) << c.name;
        EXPECT_EQ(loaded.areas.row(3).msgCounter, 42) << c.name;
    }
}

// In a signed 16-bit number 40000 would wrap to -25536, and the notice would land in the wrong
// place. The test asks for exactly one record more, at the very end.
TEST(PostAreaNotice, LandsAfterTheTrueLastRecordOfAHugeBase)
{
    // 40000 records: more than a 16-bit record number can hold.
    const std::string record = message(1, "03/01/96  10:00");
    std::string base;
    // Reserving the room first spares repeated copying of a string that grows to 48,800,000 bytes.
    base.reserve(40001 * record.size());
    for (int n = 0; n < 40000; ++n)
        base += record;
    LoadedRun loaded(chatCornerDoor());
    loaded.t.files.put("msgc.dat", base);
    ASSERT_EQ(postChatCornerNotice(loaded), 0);
    const std::string after = *loaded.t.files.get("msgc.dat");
    // An assertion, because substr below throws if the file came out shorter than the old base.
    ASSERT_EQ(after.size(), base.size() + record.size());
    EXPECT_EQ(after.substr(base.size()), goldenNotice("Night Owl", false, 42));
    // Comparing through compare keeps a failure message down to one number instead of two strings
    // of nearly 49 million bytes.
    EXPECT_EQ(after.compare(0, base.size(), base), 0);
}

// The existing file must be found whatever the case of its name. A second file in lower case would
// split the area's messages between two bases. The lone placeholder is replaced, so the notice is
// all that is left.
TEST(PostAreaNotice, AnUpperCaseBaseFromDosIsWrittenWhereItIs)
{
    LoadedRun loaded(chatCornerDoor());
    loaded.t.files.put("MSGC.DAT", message(-1, "030196"));
    ASSERT_EQ(postChatCornerNotice(loaded), 0);
    EXPECT_EQ(loaded.t.files.get("MSGC.DAT"), goldenNotice("Night Owl", false, 42));
    EXPECT_FALSE(loaded.t.files.has("msgc.dat"));
}

// Every file operation of the removal must fall inside one section that holds signals off, so that
// a signal cannot stop it half-way. The hook notes the name of any file touched while the depth is
// 0.
TEST(RemoveArea, IsOneCriticalSection)
{
    LoadedRun loaded(chatCornerDoor());
    loaded.t.files.put("msgc.dat", chatCornerBase);
    loaded.t.files.put("privatec.dat", "");
    std::vector<std::string> outside;
    loaded.t.files.beforeOperation = [&](Op, const std::string &name) {
        if (loaded.t.signals.depth == 0)
            outside.push_back(name);
    };
    ASSERT_EQ(removeChatCorner(loaded), 0);
    // Reading front() of an empty vector would be undefined, but the macro evaluates the streamed
    // text just when the check fails, and then the vector has an entry.
    EXPECT_TRUE(outside.empty()) << outside.front();
    // One section and not several: between two of them a signal could get in although each
    // operation was covered. The depth of 0 below shows that the section was also left.
    EXPECT_EQ(loaded.t.signals.sections, 1);
    EXPECT_EQ(loaded.t.signals.depth, 0);
    EXPECT_FALSE(loaded.t.files.has("privatec.dat"));
}

// A missing private file is no failure. One that will not go would reach
// the area's next owner: the night ends with status 1 and its reason, the
// area freed and the journal kept, and the next night deletes the file and
// says so.
TEST(RemoveArea, APrivateFileThatWillNotGoIsAFailedStepTheNextNightFinishes)
{
    LoadedRun missing(chatCornerDoor());
    EXPECT_EQ(removeChatCorner(missing), 0);
    EXPECT_FALSE(missing.t.files.has("ksweep.jnl"));

    for (const int error : {EACCES, EPERM, EIO}) {
        TestHost t;
        chatCornerDoor().writeTo(t.files);
        t.files.put("privatec.dat", "kept");
        t.files.faultError = error;
        // The fault strikes once, from the first attempt on, so the second run on the same host
        // can delete the file.
        t.files.failOn(Op::remove, "privatec.dat", 0, 1);
        EXPECT_EQ(runKsweep(t), 1) << error;
        // By now main.dat says the area is free, and that is not taken back; what is left to do is
        // carried by the journal.
        EXPECT_EQ(t.files.get("main.dat"), withRecord(chatCornerDoor().mainDat(), 2, abandonedRecord(42))) << error;
        EXPECT_TRUE(t.files.has("privatec.dat")) << error;
        EXPECT_TRUE(t.files.has("ksweep.jnl")) << error;
        ASSERT_EQ(t.console.errors.size(), 1u) << error;
        EXPECT_EQ(t.console.errors[0], "KSWEEP20: cannot remove privatec.dat: " + std::string(std::strerror(error)) +
                                           "; Chat Corner (area c) is freed, but its private file is still there; "
                                           "ksweep.jnl is kept, and the next night deletes the file once this is "
                                           "mended")
            << error;

        // Cleared so that the check below sees the second night's message alone.
        t.console.errors.clear();
        EXPECT_EQ(runKsweep(t), 0) << error;
        EXPECT_FALSE(t.files.has("privatec.dat")) << error;
        EXPECT_FALSE(t.files.has("ksweep.jnl")) << error;
        EXPECT_EQ(t.console.errors,
                  std::vector<std::string>{"KSWEEP20: finished the removal of Chat Corner (area c) that a stopped run "
                                           "left unfinished (its private file)"})
            << error;
    }
}

// Each failure ends the night at once with status 1 and takes back what
// the removal wrote: log.txt, the base and main.dat are as they were, no
// journal is left, and no later area is examined.
TEST(RemoveArea, FailuresEndTheNightAndTakeBackWhatTheRemovalWrote)
{
    // Stands for a file that does not exist. A file the removal created must be gone again, not
    // left behind empty.
    const std::optional<std::string> none;

    const struct {
        const char *name;
        bool baseExists;
        bool logExists;
        // In failOn the third argument is how many such operations pass first, and the fourth how
        // many then fail. A sync that fails once, as with 0 and 1, lets the rollback flush its own
        // work; the 2 for main.dat passes the opens of the guard and the load.
        std::function<void(testing_doubles::MemoryDirectory &)> fault;
    } cases[] = {
        {"log.txt neither opened nor created", true, false, [](auto &files) { files.failOn(Op::create, "log.txt"); }},
        {"existing log.txt cannot be opened", true, true, [](auto &files) { files.failOn(Op::open, "log.txt"); }},
        {"new log.txt not written", true, false, [](auto &files) { files.failOn(Op::write, "log.txt"); }},
        // A line that may not have reached the disk is cut back off again.
        {"log.txt not flushed", true, true, [](auto &files) { files.failOn(Op::sync, "log.txt", 0, 1); }},
        {"base neither opened nor created", false, false, [](auto &files) { files.failOn(Op::create, "msgc.dat"); }},
        {"existing base cannot be opened: never created over", true, false,
         [](auto &files) { files.failOn(Op::open, "msgc.dat", 2); }},
        {"existing base cannot be read", true, false, [](auto &files) { files.failOn(Op::read, "msgc.dat", 2); }},
        {"existing base not written", true, false, [](auto &files) { files.failOn(Op::write, "msgc.dat"); }},
        {"new base not written: removed again", false, false, [](auto &files) { files.failOn(Op::write, "msgc.dat"); }},
        {"new base not flushed: removed again", false, false, [](auto &files) { files.failOn(Op::sync, "msgc.dat"); }},
        {"new base not closed: removed again", false, false, [](auto &files) { files.failOn(Op::close, "msgc.dat"); }},
        // main.dat is opened by the guard, the load, then the removal.
        {"main.dat cannot be opened", true, false, [](auto &files) { files.failOn(Op::open, "main.dat", 2); }},
        {"main.dat not written", true, false, [](auto &files) { files.failOn(Op::write, "main.dat"); }},
        {"main.dat not flushed", true, false, [](auto &files) { files.failOn(Op::sync, "main.dat", 0, 1); }},
    };
    for (const auto &c : cases) {
        Door door = chatCornerDoor();
        door.area(5, "Late Comer", "Also Due", 9, "010196"); // due, but never reached
        TestHost t;
        door.writeTo(t.files);
        if (c.baseExists)
            t.files.put("msgc.dat", chatCornerBase);
        if (c.logExists)
            t.files.put("log.txt", earlierLog);
        // The private file goes after main.dat is written, so in each of these cases it must still
        // be there.
        t.files.put("privatec.dat", "c's own");
        t.files.put("node.1", "");
        c.fault(t.files);

        EXPECT_EQ(runKsweep(t), 1) << c.name;
        EXPECT_NE(t.console.transcript.find("Removing Chat Corner...  \n"), std::string::npos) << c.name;
        EXPECT_EQ(t.console.transcript.find("Removing Also Due"), std::string::npos) << c.name;
        EXPECT_EQ(t.console.transcript.find("Done..."), std::string::npos) << c.name;
        EXPECT_EQ(t.files.get("log.txt"), c.logExists ? std::optional(earlierLog) : none) << c.name;
        EXPECT_EQ(t.files.get("msgc.dat"), c.baseExists ? std::optional(chatCornerBase) : none) << c.name;
        EXPECT_EQ(t.files.get("main.dat"), door.mainDat()) << c.name;
        // With everything taken back there is nothing to recover, and a journal left behind would
        // make the next night report a removal that left no trace.
        EXPECT_FALSE(t.files.has("ksweep.jnl")) << c.name;
        EXPECT_TRUE(t.files.has("privatec.dat")) << c.name;
        EXPECT_FALSE(t.files.has("msge.dat")) << c.name;
        EXPECT_TRUE(t.files.has("node.1")) << c.name; // no sweep
        EXPECT_TRUE(t.console.finished) << c.name;
        EXPECT_EQ(t.console.errors.size(), 1u) << c.name; // the reason alone
        EXPECT_EQ(t.signals.depth, 0) << c.name;
    }
}

// A disk that fills up part-way through the log line or the notice: every
// file is left exactly as it was, the removal line too is taken back, and
// the night ends with status 1.
TEST(RemoveArea, ATornLineOrNoticeLeavesTheExistingFileAsItWas)
{
    const std::string placeholder = message(-1, "010196  00:00");
    const std::string strayTail(100, 't');

    const struct {
        const char *name;
        std::string base;
        std::function<void(testing_doubles::MemoryDirectory &)> fault;
        std::string log;
    } cases[] = {
        {"log line torn after 26 bytes", chatCornerBase, [](auto &files) { files.failWritePartWay("log.txt", 26); },
         earlierLog},
        {"notice torn after 436 bytes", chatCornerBase, [](auto &files) { files.failWritePartWay("msgc.dat", 436); },
         earlierLog},
        {"notice over the lone placeholder torn", placeholder,
         [](auto &files) { files.failWritePartWay("msgc.dat", 436); }, earlierLog},
        {"notice over a stray tail torn", chatCornerBase + strayTail,
         [](auto &files) { files.failWritePartWay("msgc.dat", 436); }, earlierLog},
        {"notice not flushed", chatCornerBase, [](auto &files) { files.failOn(Op::sync, "msgc.dat", 0, 1); },
         earlierLog},
        {"notice over the placeholder not closed", placeholder,
         [](auto &files) { files.failOn(Op::close, "msgc.dat", 2, 1); }, earlierLog},
    };
    for (const auto &c : cases) {
        Door door = chatCornerDoor();
        TestHost t;
        door.writeTo(t.files);
        t.files.put("msgc.dat", c.base);
        t.files.put("log.txt", earlierLog);
        c.fault(t.files);

        EXPECT_EQ(runKsweep(t), 1) << c.name;
        EXPECT_EQ(t.files.get("log.txt"), c.log) << c.name;
        EXPECT_EQ(t.files.get("msgc.dat"), c.base) << c.name;
        EXPECT_EQ(t.files.get("main.dat"), door.mainDat()) << c.name;
        // Drops what was written but not flushed, as a power cut would. The checks after it hold
        // only if the rollback flushed its own writes.
        t.files.loseUnflushed();
        EXPECT_EQ(t.files.get("log.txt"), c.log) << c.name << ", on the disk";
        EXPECT_EQ(t.files.get("msgc.dat"), c.base) << c.name << ", on the disk";
    }
}
