// The owner check's one pass over user.dat: the same answers as reading
// every record for every owner, one read of the file for the whole night,
// and a new read whenever the file or the question changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/record_io.h"
#include "ksweep/owner_calls.h"
#include "tests/ksweep/night_door.h"

using namespace night_door;
using ksweep::OwnerCall;
using ksweep::OwnerName;

namespace {

// The check as it reads on paper: every record, one owner at a time.
std::vector<OwnerCall> recordByRecord(platform::File &users, std::int64_t lastUserIndex,
                                      const std::vector<OwnerName> &owners)
{
    std::vector<OwnerCall> calls(owners.size());
    for (std::size_t i = 0; i < owners.size(); ++i)
        for (std::int64_t index = 0; index <= lastUserIndex; ++index) {
            UserRecord user;
            EXPECT_TRUE(common::readRecordAs(users, index, user));
            if (user.displayName == owners[i])
                calls[i] = {true, user.lastCall.str()};
        }
    return calls;
}

// Records whose names come from a few owners, near misses of them (letter
// case, a trailing blank) and strangers; some last calls empty, some
// length bytes past the field's capacity.
std::string userFile(std::mt19937 &random, int records)
{
    const std::vector<std::string> names = {"Some Owner", "some owner",         "Some Owner ", "Other One",
                                            "",           std::string(30, 'x'), "Stranger"};
    const std::vector<std::string> calls = {"", "020296", "030496", "022893"};
    std::string bytes;
    for (int r = 0; r < records; ++r) {
        UserRecord user;
        user.displayName = names[random() % names.size()];
        user.lastCall = calls[random() % calls.size()];
        std::string record = user.encode();
        if (random() % 50 == 0)
            record[31] = static_cast<char>(200); // read as all 30 characters
        if (random() % 50 == 0)
            record[66] = static_cast<char>(9); // read as all 6
        bytes += record;
    }
    return bytes;
}

bool same(const std::vector<OwnerCall> &a, const std::vector<OwnerCall> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].found != b[i].found || a[i].lastCall != b[i].lastCall)
            return false;
    return true;
}

} // namespace

TEST(OwnerCallScan, FindsWhatReadingEveryRecordForEveryOwnerFinds)
{
    std::mt19937 random(9);
    const std::vector<OwnerName> owners = {"Some Owner", "Other One", "", std::string(30, 'x'), "Nobody Here"};
    // Several blocks of records, a record cut by the end of the file,
    // and counts from start-up that no longer fit the file.
    const struct {
        const char *name;
        int records;
        std::size_t extraBytes;
        std::int64_t lastUserIndex;
    } cases[] = {
        {"one record", 1, 0, 0},
        {"a block and a bit", 2600, 0, 2599},
        {"three blocks, a cut record at the end", 7000, 50, 6999},
        {"fewer records asked for than there are", 7000, 0, 4000},
        {"the file shrank since start-up", 2000, 50, 5500},
    };
    for (const auto &c : cases) {
        MemoryDirectory files;
        files.put("user.dat", userFile(random, c.records) + std::string(c.extraBytes, 'z'));
        auto file = files.open("user.dat", platform::Directory::Creation::none).file;
        ASSERT_NE(file, nullptr);
        const auto calls = ksweep::scanOwnerCalls(*file, c.lastUserIndex, owners);
        ASSERT_TRUE(calls) << c.name;
        EXPECT_TRUE(same(*calls, recordByRecord(*file, c.lastUserIndex, owners))) << c.name;
    }
}

// A board of numbered handles: every name as long as every owner's, owners
// that differ in their last character or in letter case only, and more
// owners than a night has, so that their hashes meet.
TEST(OwnerCallScan, NamesOfOneLengthAreToldApartByEveryByte)
{
    const auto handle = [](const char *form, int n) {
        char text[16];
        std::snprintf(text, sizeof text, form, n);
        return std::string(text);
    };
    std::vector<OwnerName> owners;
    for (int n = 0; n < 40; ++n)
        owners.emplace_back(handle("User %05d", n * 7));
    owners.emplace_back("USER 00007");
    std::mt19937 random(5);
    std::string bytes;
    for (int r = 0; r < 3000; ++r) {
        UserRecord user;
        user.displayName = handle(random() % 4 == 0 ? "USER %05d" : "User %05d", static_cast<int>(random() % 300));
        user.lastCall = random() % 5 == 0 ? "" : handle("0%d0196", static_cast<int>(1 + random() % 9));
        bytes += user.encode();
    }
    MemoryDirectory files;
    files.put("user.dat", bytes);
    auto file = files.open("user.dat", platform::Directory::Creation::none).file;
    ASSERT_NE(file, nullptr);
    const auto calls = ksweep::scanOwnerCalls(*file, 2999, owners);
    ASSERT_TRUE(calls);
    EXPECT_TRUE(same(*calls, recordByRecord(*file, 2999, owners)));
    int found = 0;
    for (const OwnerCall &call : *calls)
        found += call.found;
    EXPECT_GT(found, 30);
}

TEST(OwnerCallScan, AReadErrorInALaterBlockGivesNothing)
{
    std::mt19937 random(3);
    MemoryDirectory files;
    files.put("user.dat", userFile(random, 6000));
    files.failOn(Op::read, "user.dat", 1);
    auto file = files.open("user.dat", platform::Directory::Creation::none).file;
    EXPECT_FALSE(ksweep::scanOwnerCalls(*file, 5999, {"Some Owner"}));
}

TEST(OwnerCalls, ReadsAgainOnlyWhenTheFileOrTheQuestionChanged)
{
    MemoryDirectory files;
    Door door;
    door.user("Some Owner", "020296");
    door.user("Other One", "030496");
    files.put("user.dat", door.usersDat());
    ksweep::OwnerCalls calls({"Some Owner", "Other One"});
    auto lookUp = [&](std::int64_t lastUserIndex, const OwnerName &owner) {
        auto file = files.open("user.dat", platform::Directory::Creation::none).file;
        const auto call = calls.lookUp(*file, lastUserIndex, owner);
        EXPECT_TRUE(call);
        return call ? call->lastCall : "(read error)";
    };

    EXPECT_EQ(lookUp(1, "Some Owner"), "020296");
    EXPECT_EQ(lookUp(1, "Other One"), "030496");
    EXPECT_EQ(calls.passes(), 1);
    EXPECT_EQ(lookUp(1, "Third Owner"), ""); // not looked for in the pass
    EXPECT_EQ(calls.passes(), 2);
    EXPECT_EQ(lookUp(0, "Other One"), ""); // other records
    EXPECT_EQ(calls.passes(), 3);

    // The same size, other bytes: written in place, or put in its place.
    door.users[1].lastCall = "030596";
    auto file = files.open("user.dat", platform::Directory::Creation::none).file;
    ASSERT_TRUE(file->writeAt(0, door.usersDat()));
    EXPECT_EQ(lookUp(1, "Other One"), "030596");
    EXPECT_EQ(calls.passes(), 4);
    door.users[1].lastCall = "030496";
    files.put("user.dat", door.usersDat());
    EXPECT_EQ(lookUp(1, "Other One"), "030496");
    EXPECT_EQ(calls.passes(), 5);
    EXPECT_EQ(lookUp(1, "Some Owner"), "020296");
    EXPECT_EQ(calls.passes(), 5);
}

namespace {

// Four owners, two of whom last called 31 days ago.
Door fourOwners()
{
    Door door;
    const char *owners[] = {"Owner A", "Owner B", "Owner C", "Owner D"};
    for (int n = 1; n <= 4; ++n) {
        door.area(n, owners[n - 1], std::string("Area ") + owners[n - 1][6]);
        door.user(owners[n - 1], n % 2 == 0 ? "020296" : "030496");
    }
    return door;
}

struct UserDatReads {
    int opens = 0;
    int reads = 0;
};

} // namespace

TEST(OwnerCalls, OneReadOfUserDatServesTheWholeNightWhileEachAreaStillOpensIt)
{
    TestHost t;
    fourOwners().writeTo(t.files);
    for (int n = 1; n <= 4; ++n)
        t.files.put(std::string("msg") + static_cast<char>('a' + n - 1) + ".dat", message(1, "03/05/96  10:00"));
    UserDatReads counted;
    t.files.beforeOperation = [&](Op op, const std::string &name) {
        if (name == "user.dat" && op == Op::open)
            ++counted.opens;
        if (name == "user.dat" && op == Op::read)
            ++counted.reads;
    };
    EXPECT_EQ(runKsweep(t), 0);
    EXPECT_EQ(counted.opens, 1 + 4); // the count at start-up, then each area
    EXPECT_EQ(counted.reads, 1);
    EXPECT_EQ(t.files.get("log.txt"), "Area B  removed on 03/05/96 due to inactivity.\r\n"
                                      "Area D  removed on 03/05/96 due to inactivity.\r\n");
}

TEST(OwnerCalls, AUserFileChangedDuringTheNightIsReadAgain)
{
    TestHost t;
    Door door = fourOwners();
    door.writeTo(t.files);
    for (int n = 1; n <= 4; ++n)
        t.files.put(std::string("msg") + static_cast<char>('a' + n - 1) + ".dat", message(1, "03/05/96  10:00"));
    // Before area 3 is examined the board records that Owner B called
    // today and finds Owner C's last call 31 days back (the same size).
    door.users[1].lastCall = "030596";
    door.users[2].lastCall = "020296";
    int reads = 0;
    t.files.beforeOperation = [&](Op op, const std::string &name) {
        if (op == Op::open && name == "msgc.dat" && reads == 1)
            t.files.put("user.dat", door.usersDat());
        if (op == Op::read && name == "user.dat")
            ++reads;
    };
    EXPECT_EQ(runKsweep(t), 0);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(t.files.get("log.txt"), "Area B  removed on 03/05/96 due to inactivity.\r\n"
                                      "Area C  removed on 03/05/96 due to inactivity.\r\n"
                                      "Area D  removed on 03/05/96 due to inactivity.\r\n");
}
