// One record of each previous layout, from its bytes to the bytes of its
// 2.0 record, with the expected bytes written from the layout tables.
#include <gtest/gtest.h>

#include "kslift/record_conversion.h"
#include "tests/kslift/previous_files.h"
#include "tests/kslift/upgrade_test_support.h"

using namespace previous_files;
using upgrade_test::convertedRecord;

namespace {

std::string convertedUser(const User &user)
{
    return convertedRecord(kslift::userConversion, userRecord(user));
}

std::string expectedUser(const User &user, std::string_view loginName, std::string_view displayName)
{
    // 105 bytes: the two names with their length bytes at 0 and 31, the two extra words at 62 and
    // 64, the last call at 66 and sixteen area words from 73 (73 + 32 = 105). The zero fill also
    // stands for the bytes behind a short name. convertedRecord fills its output with 0x55 first,
    // so a byte the conversion leaves unwritten fails the comparison.
    std::string bytes(105, '\0');
    putText(bytes, 0, loginName);
    putText(bytes, 31, displayName);
    putWord(bytes, 62, user.extra1);
    putWord(bytes, 64, user.extra2);
    putText(bytes, 66, user.lastCall);
    for (std::size_t i = 0; i < 8; ++i)
        putWord(bytes, 73 + 2 * i, user.words[i]);
    return bytes; // words of areas 9 to 16 stay 0
}

} // namespace

TEST(UserConversion, UpperCasesLoginAndRemovesTrailingBlanksOfDisplayName)
{
    struct Case {
        std::string loginIn, loginOut, displayIn, displayOut;
    };
    // The row of punctuation holds the neighbours of the letter ranges: ` and { enclose a to z, @
    // and [ enclose A to Z. A range check that is off by one would change one of them.
    const Case cases[] = {
        {"night owl", "NIGHT OWL", "Abc  ", "Abc"},
        {"MiXeD-42_z", "MIXED-42_Z", "Ab C", "Ab C"},
        {"jos\xE9 \x82t\xE9", "JOS\xE9 \x82T\xE9", "   ", " "},
        {std::string(30, 'q'), std::string(30, 'Q'), " ", " "},
        {"", "", "", ""},
        {"a", "A", "x", "x"},
        {"ab", "AB", "A  B  ", "A  B"},
        {"z", "Z", std::string(30, ' '), " "},
        {"{|}`@[", "{|}`@[", " Lead", " Lead"},
    };
    for (const Case &c : cases) {
        const User user{c.loginIn, c.displayIn, 0x1234, 0xFFFF, "123195", {1, -1, 300, 0x7FFF, 5, 6, 7, 0x8000}};
        EXPECT_EQ(convertedUser(user), expectedUser(user, c.loginOut, c.displayOut))
            << "login \"" << c.loginIn << "\", display \"" << c.displayIn << "\"";
    }
}

TEST(UserConversion, LengthByteAboveCapacityKeepsThirtyCharacters)
{
    std::string old = userRecord({"abc", "Name", 0, 0, "", {}});
    // A length byte of 40 claims more than the 30 characters the field holds. The bytes behind it
    // are filled to the field's end, so a copy that trusted the 40 would run into the display
    // name.
    old[0] = static_cast<char>(40);
    std::memset(&old[1], 'k', 30);
    const std::string converted = convertedRecord(kslift::userConversion, old);
    EXPECT_EQ(converted[0], 30);
    EXPECT_EQ(converted.substr(1, 30), std::string(30, 'K'));
}

TEST(AreaConversion, NamesLongerThan32KeepTheirFirst32)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // 32 is the new limit and 36 the old one, the whole alphabet; 31 to 33 straddle the cut.
    for (std::size_t length : {0u, 10u, 31u, 32u, 33u, 34u, 35u, 36u}) {
        const std::string name = alphabet.substr(0, length);
        const std::string old = areaRecord("Night Owl", name, -3);
        std::string expected(66, '\0');
        putText(expected, 0, "Night Owl");
        putText(expected, 31, name.substr(0, 32));
        putWord(expected, 64, -3);
        EXPECT_EQ(convertedRecord(kslift::areaConversion, old), expected) << length << " characters";
    }
}

TEST(MessageConversion, KeepsTheFirst1189BytesAndAddressesAll)
{
    std::string old = messageRecord("Night Owl", "03/01/96  12:00", -1);
    // Each line gets its own letter, b at 125 up to n at 1037, so a line moved or swapped by the
    // conversion shows in the comparison.
    for (std::size_t k = 1; k < 14; ++k)
        putText(old, 49 + 76 * k, std::string(75, static_cast<char>('a' + k)));
    std::string expected = old + std::string(31, '\0');
    putText(expected, 1189, "All");
    EXPECT_EQ(convertedRecord(kslift::messageConversion, old), expected);
}
