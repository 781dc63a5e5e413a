// Every layout pinned byte for byte, with expectations written from the
// layout tables rather than from the encoders.
#include <gtest/gtest.h>

#include <cstring>

#include "common/records.h"
#include "tests/support/record_bytes.h"

using namespace common;

using test_support::putText;
using test_support::putWord;

TEST(CountedText, KeepsTheFirstCapacityCharacters)
{
    // Seven characters go into room for six, so the final "1" is dropped.
    CountedText<6> date("0305961");
    EXPECT_EQ(date.str(), "030596");
    CountedText<32> name(std::string(36, 'x'));
    EXPECT_EQ(name.length(), 32u);
}

// Neither letter case nor a trailing blank is forgiven.
TEST(CountedText, ComparisonIsExact)
{
    EXPECT_TRUE(CountedText<36>("offline") == "offline");
    EXPECT_FALSE(CountedText<36>("Offline") == "offline");
    EXPECT_FALSE(CountedText<36>("offline ") == "offline");
}

TEST(CountedText, LengthByteAboveCapacityReadsAsCapacity)
{
    // The length byte claims 200 characters where six fit. Decoding stops at the six, so it never
    // runs past the field, while lengthsFit still tells the caller that the bytes were out of
    // range.
    std::string bytes(7, 'A');
    bytes[0] = static_cast<char>(200);
    EXPECT_EQ(AreaDateRecord::decode(bytes).created, "AAAAAA"); // a CountedText<6> at offset 0
    EXPECT_FALSE(lengthsFit(areaDateLayout, bytes));
}

// A text field takes one length byte plus its capacity: the owner fills 0 to 30, the name 31 to
// 63, and the counter the last two bytes.
TEST(AreaRecordLayout, SixtySixBytesOwnerNameCounter)
{
    std::string expected(66, '\0');
    putText(expected, 0, "Night Owl");
    putText(expected, 31, "Chat Corner");
    putWord(expected, 64, 41);

    const AreaRecord record{"Night Owl", "Chat Corner", 41};
    EXPECT_EQ(record.encode(), expected);
    EXPECT_EQ(AreaRecord::decode(expected), record);
}

TEST(AreaRecordLayout, NegativeCounterAndVacantMark)
{
    std::string expected(66, '\0');
    putText(expected, 0, "\xFF");
    putText(expected, 31, "\xFF");
    // Words are stored low byte first, so -2 is FE at offset 64 and FF at 65.
    putWord(expected, 64, -2);
    EXPECT_EQ(static_cast<unsigned char>(expected[65]), 0xFF);

    const AreaRecord record{vacantMark, vacantMark, -2};
    EXPECT_EQ(vacantMark.size(), 1u);
    EXPECT_EQ(record.encode(), expected);
    EXPECT_EQ(AreaRecord::decode(expected).msgCounter, -2);
}

TEST(AreaRecordLayout, ANameOfMoreThan32KeepsItsFirst32)
{
    // The 33rd character would land on offset 64, the first byte of the counter, if the name were
    // not cut.
    const AreaRecord record{"", std::string(33, 'n'), 0};
    const std::string bytes = record.encode();
    EXPECT_EQ(static_cast<unsigned char>(bytes[31]), 32);
    EXPECT_EQ(bytes.substr(32, 32), std::string(32, 'n'));
}

TEST(AreaDateRecordLayout, SevenBytes)
{
    // The literal is split because a hex escape takes in every hex digit after it; joined up, the
    // digits of the date would become part of the escape.
    EXPECT_EQ(AreaDateRecord{"030596"}.encode(), std::string("\x06"
                                                             "030596",
                                                             7));
}

// The flags are all clear, and the limits that follow are 30 (1E 00, low byte first) and 0.
TEST(MaintSettingsLayout, FreshSettingsAreSixteenZerosThen1E000000)
{
    std::string expected(16, '\0');
    expected += std::string("\x1E\x00\x00\x00", 4);
    EXPECT_EQ(MaintSettings{}.encode(), expected);
}

TEST(MaintSettingsLayout, FlagsLimitsAndAnyNonZeroFlagProtects)
{
    std::string bytes(20, '\0');
    bytes[0] = 1;
    // A flag of 2 still counts as set, but encoding brings it down to 1, so this record does not
    // come back byte for byte.
    bytes[4] = 2;
    bytes[15] = 1;
    putWord(bytes, 16, 365);
    putWord(bytes, 18, -5);

    const MaintSettings settings = MaintSettings::decode(bytes);
    EXPECT_EQ(settings.exempt[0], 1);
    EXPECT_NE(settings.exempt[4], 0);
    EXPECT_EQ(settings.exempt[15], 1);
    EXPECT_EQ(settings.inactiveDays, 365);
    EXPECT_EQ(settings.maxDays, -5);

    // Writers write only 0 or 1.
    std::string written = bytes;
    written[4] = 1;
    EXPECT_EQ(settings.encode(), written);
}

TEST(UserRecordLayout, OneHundredFiveBytes)
{
    std::string expected(105, '\0');
    putText(expected, 0, "NIGHT OWL");
    putText(expected, 31, "Night Owl");
    putWord(expected, 62, 0x1234);
    putWord(expected, 64, 0xFEDC);
    putText(expected, 66, "030196");
    // The sixteen words start at 73, right after the seven bytes of the date; the last one sits at
    // 103 and ends the record at 105.
    for (int n = 1; n <= 16; ++n)
        putWord(expected, 73 + 2 * (n - 1), 100 + n);

    UserRecord record;
    record.loginName = "NIGHT OWL";
    record.displayName = "Night Owl";
    record.extra1 = 0x1234;
    record.extra2 = 0xFEDC;
    record.lastCall = "030196";
    for (int n = 1; n <= 16; ++n)
        record.areaWords[static_cast<std::size_t>(n - 1)] = static_cast<std::uint16_t>(100 + n);

    EXPECT_EQ(record.encode(), expected);
    EXPECT_EQ(UserRecord::decode(expected), record);
}

TEST(MessageRecordLayout, TwelveHundredTwentyBytes)
{
    std::string expected(1220, '\0');
    putText(expected, 0, "AutoMatic Maintenance");
    putText(expected, 31, "03/05/96  14:07");
    putWord(expected, 47, -1);
    // Each line takes 76 bytes with its length byte. The fifteenth starts at 49 + 76 * 14 = 1113
    // and ends at 1189, where the addressee begins.
    for (int k = 1; k <= 15; ++k)
        putText(expected, 49 + 76 * (k - 1), "line " + std::to_string(k));
    putText(expected, 1189, "All");

    MessageRecord record;
    record.from = "AutoMatic Maintenance";
    record.stamp = "03/05/96  14:07";
    record.number = -1;
    for (int k = 1; k <= 15; ++k)
        record.lines[static_cast<std::size_t>(k - 1)] = "line " + std::to_string(k);
    record.to = "All";

    EXPECT_EQ(record.encode(), expected);
    EXPECT_EQ(MessageRecord::decode(expected), record);
}

TEST(RecordDecoding, AShortInputReadsAsZeroBytes)
{
    // Only the owner's length byte and four characters are given. The absent bytes count as zeros,
    // which makes the name empty and the counter 0.
    const AreaRecord record = AreaRecord::decode(std::string("\x04none", 5));
    EXPECT_EQ(record.owner, "none");
    EXPECT_TRUE(record.name.empty());
    EXPECT_EQ(record.msgCounter, 0);
}
