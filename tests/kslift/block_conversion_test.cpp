// The conversion loop as it runs: records converted as bytes, exactly as
// decoding them, applying the upgrade's rules and encoding them gives, read
// and written a block at a time, with the disk started on what is written
// as it goes.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kslift/record_conversion.h"
#include "kslift/replacement_file.h"
#include "platform/posix_directory.h"
#include "tests/kslift/previous_files.h"
#include "tests/kslift/upgrade_test_support.h"
#include "tests/support/temp_folder.h"

using testing_doubles::MemoryDirectory;
using testing_doubles::Op;
using namespace previous_files;
using upgrade_test::convertedRecord;

namespace {

// Bytes that stress the conversion: length bytes around and past each
// capacity, blanks and lower-case letters, junk past every length.
std::string randomRecord(std::mt19937 &random, std::size_t size)
{
    const std::string alphabet = "  aZz{\xE9\x82";
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = random() % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    for (const std::size_t at : {0u, 31u, 66u, 49u, 125u, 1113u})
        if (at < size && random() % 2 == 0)
            bytes[at] = static_cast<char>(random() % 40);
    return bytes;
}

template <typename Old, typename Expect> std::string byDecoding(const std::string &old, Expect expect)
{
    return expect(Old::decode(old)).encode();
}

} // namespace

TEST(ByteConversion, GivesWhatDecodingConvertingAndEncodingGives)
{
    std::mt19937 random(20);
    for (int n = 0; n < 3000; ++n) {
        const std::string user = randomRecord(random, common::UserRecordV1::size);
        ASSERT_EQ(convertedRecord(kslift::userConversion, user),
                  (byDecoding<common::UserRecordV1>(user, upgrade_test::expectedUser)))
            << n;
        const std::string area = randomRecord(random, common::AreaRecordV1::size);
        ASSERT_EQ(convertedRecord(kslift::areaConversion, area),
                  (byDecoding<common::AreaRecordV1>(area, upgrade_test::expectedArea)))
            << n;
        const std::string message = randomRecord(random, common::MessageRecordV1::size);
        ASSERT_EQ(convertedRecord(kslift::messageConversion, message),
                  (byDecoding<common::MessageRecordV1>(message, upgrade_test::expectedMessage)))
            << n;
    }
}

namespace {

// A source of whole blocks and a cut record, converted into msga.tmp.
struct BlockRun {
    MemoryDirectory files;
    std::string source = messages(1500) + std::string(700, 'm');
    std::vector<std::int64_t> told;

    BlockRun() { files.put("msga.dat", source); }

    bool convert(std::int64_t count)
    {
        auto base = files.open("msga.dat", platform::Directory::Creation::none).file;
        kslift::ReplacementFile copy(files, "msga.tmp", "msga.dat");
        EXPECT_TRUE(copy.create());
        failure = kslift::convertRecords(*base, copy, count, kslift::messageConversion,
                                         [&](std::int64_t index) { told.push_back(index); });
        if (!failure) {
            EXPECT_TRUE(copy.commit());
        }
        return !failure;
    }
    // Why the last conversion failed.
    std::optional<platform::FileFailure> failure;
};

std::vector<std::int64_t> upTo(std::int64_t count)
{
    std::vector<std::int64_t> out;
    for (std::int64_t i = 0; i < count; ++i)
        out.push_back(i);
    return out;
}

} // namespace

TEST(BlockConversion, EveryRecordIsToldAndConvertedOverSeveralBlocks)
{
    BlockRun run;
    int reads = 0;
    run.files.beforeOperation = [&](Op op, const std::string &) { reads += op == Op::read; };
    ASSERT_TRUE(run.convert(1500));
    EXPECT_EQ(run.told, upTo(1500));
    EXPECT_TRUE(sameBytes(run.files.get("msga.dat"), upgrade_test::convertedMessages(run.source)));
    EXPECT_GT(reads, 1);
    EXPECT_LT(reads, 10);

    // Records counted that the file no longer holds, the cut one among
    // them, convert as records of zero bytes.
    BlockRun shrunk;
    ASSERT_TRUE(shrunk.convert(1503));
    const std::string zero = upgrade_test::expectedMessage(common::MessageRecordV1::decode("")).encode();
    EXPECT_TRUE(
        sameBytes(shrunk.files.get("msga.dat"), upgrade_test::convertedMessages(messages(1500)) + zero + zero + zero));
}

TEST(BlockConversion, AFailedReadOrWriteOfAnyBlockDiscardsTheCopy)
{
    for (const Op op : {Op::read, Op::write})
        for (const int skip : {0, 1, 3}) {
            SCOPED_TRACE(std::string(op == Op::read ? "read " : "write ") + std::to_string(skip));
            BlockRun run;
            run.files.failOn(op, op == Op::read ? "msga.dat" : "msga.tmp", skip, 1);
            EXPECT_FALSE(run.convert(1500));
            // The failure of the file that failed, as it happened.
            ASSERT_TRUE(run.failure);
            EXPECT_EQ(run.failure->name, op == Op::read ? "msga.dat" : "msga.tmp");
            EXPECT_EQ(run.failure->operation, op == Op::read ? "read" : "write");
            EXPECT_EQ(run.failure->error, EIO);
            EXPECT_FALSE(run.files.has("msga.tmp"));
            EXPECT_EQ(run.files.get("msga.dat"), run.source);
            // Told up to the block that failed, and never past the last.
            ASSERT_FALSE(run.told.empty());
            EXPECT_LT(run.told.back(), 1500);
            EXPECT_EQ(run.told, upTo(run.told.back() + 1));
        }
}

namespace {

// The real calls, noting where the disk was started.
std::shared_ptr<const platform::PosixCalls> noting(std::vector<std::pair<std::int64_t, std::int64_t>> &ranges)
{
    const auto real = platform::realPosixCalls();
    platform::PosixCalls calls = *real;
    calls.startWriteBack = [real, &ranges](int fd, off_t offset, off_t length) {
        ranges.emplace_back(offset, length);
        return real->startWriteBack(fd, offset, length);
    };
    return std::make_shared<const platform::PosixCalls>(std::move(calls));
}

} // namespace

TEST(BlockConversion, TheDiskIsStartedOnEveryFewMegabytesWritten)
{
    test_support::TempFolder folder;
    const int count = 20000; // 24.4 MB converted
    folder.put("msga.dat", messages(count));
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    platform::PosixDirectory files(folder.path(), noting(ranges));
    auto base = files.open("msga.dat", platform::Directory::Creation::none).file;
    kslift::ReplacementFile copy(files, "msga.tmp", "msga.dat");
    ASSERT_TRUE(copy.create());
    ASSERT_FALSE(kslift::convertRecords(*base, copy, count, kslift::messageConversion));
    ASSERT_TRUE(copy.commit());

    // From the start, one range after the other, each of at least 8 MiB.
    ASSERT_EQ(ranges.size(), 2u);
    std::int64_t next = 0;
    for (const auto &[offset, length] : ranges) {
        EXPECT_EQ(offset, next);
        EXPECT_GE(length, 8 * 1024 * 1024);
        next = offset + length;
    }
    EXPECT_LE(next, static_cast<std::int64_t>(count) * 1220);
}
