/*
 * Checks readMessageEnds, which picks out the number of record 0, the index of the last whole
 * record and that record itself from a message base. The area number selects the file by letter,
 * so 1 is msga.dat, 3 is msgc.dat and 16 is msgp.dat. Tests build bases from encoded records of
 * 1220 bytes each.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "common/message_ends.h"
#include "tests/doubles/memory_directory.h"

using namespace common;
using testing_doubles::MemoryDirectory;
using testing_doubles::Op;

namespace {

std::string message(int number, const std::string &stamp)
{
    MessageRecord record;
    record.number = static_cast<std::int16_t>(number);
    record.stamp = stamp;
    record.to = "All";
    return record.encode();
}

// Filled in by a call that returns nothing; the tests look at it only after such a call.
platform::FileFailure failure;

} // namespace

TEST(MessageEnds, MissingOrEmptyBaseHoldsNoRecord)
{
    MemoryDirectory files;
    auto ends = readMessageEnds(files, 3, failure);
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->record0Number, 0);
    EXPECT_EQ(ends->lastMessageIndex, -1);

    files.put("msgc.dat", std::string(1219, 'x')); // not one whole record
    ends = readMessageEnds(files, 3, failure);
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->lastMessageIndex, -1);
    EXPECT_EQ(files.get("msgc.dat")->size(), 1219u); // nothing changed
}

TEST(MessageEnds, FirstNumberLastIndexAndLastRecord)
{
    MemoryDirectory files;
    // Three records and a stray 100 bytes make 3760 bytes, which hold three whole records of 1220,
    // so the last index is 2 and the tail is ignored.
    files.put("msgp.dat", message(-1, "022096") + message(7, "02/21/96  10:00") + message(8, "03/01/96  11:30") +
                              std::string(100, 'z'));
    const auto ends = readMessageEnds(files, 16, failure);
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->record0Number, -1);
    EXPECT_EQ(ends->lastMessageIndex, 2);
    EXPECT_EQ(ends->lastRecord.number, 8);
    EXPECT_EQ(ends->lastRecord.stamp, "03/01/96  11:30");
}

TEST(MessageEnds, UpperCaseBaseFromDos)
{
    MemoryDirectory files;
    files.put("MSGA.DAT", message(-1, "030196"));
    const auto ends = readMessageEnds(files, 1, failure);
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->record0Number, -1);
    EXPECT_EQ(ends->lastMessageIndex, 0);
}

TEST(MessageEnds, UnopenableBaseHoldsNoRecordButAReadErrorIsReported)
{
    MemoryDirectory files;
    files.put("msga.dat", message(5, "03/01/96  11:30"));
    files.failOn(Op::open, "msga.dat");
    auto ends = readMessageEnds(files, 1, failure);
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->lastMessageIndex, -1);

    files.clearFaults();
    // One read is let through before the fault. Record 0 is also the last record here, yet it is
    // read a second time, and that read fails.
    files.failOn(Op::read, "msga.dat", 1); // the last record's read
    EXPECT_FALSE(readMessageEnds(files, 1, failure));
    EXPECT_EQ(failure.operation, "read");
    EXPECT_EQ(failure.name, "msga.dat");
    EXPECT_EQ(failure.error, EIO);
}
