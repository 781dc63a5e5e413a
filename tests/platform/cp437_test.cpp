/*
 * Checks the code page table in both directions: cp437Character turns a byte into its Unicode
 * character, and cp437HighCode finds the byte from 128 up for a character, or gives 0 if there is
 * none.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"

namespace {

TEST(Cp437, KnownGlyphs)
{
    struct Case {
        int byte;
        char32_t character;
    };
    const Case cases[] = {
        {0, U' '},        {1, U'\u263A'},   {13, U'\u266A'},  {27, U'\u2190'},  {31, U'\u25BC'},
        {32, U' '},       {'A', U'A'},      {126, U'~'},      {127, U'\u2302'}, {128, U'\u00C7'},
        {176, U'\u2591'}, {196, U'\u2500'}, {224, U'\u03B1'}, {254, U'\u25A0'}, {255, U'\u00A0'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::cp437Character(static_cast<unsigned char>(c.byte)), c.character) << c.byte;
}

TEST(Cp437, EveryByteIsAPrintableCharacterOfItsOwn)
{
    std::set<char32_t> seen;
    // Starts at 1 because bytes 0 and 32 both show as a blank, which the check for duplicates
    // would refuse.
    for (int b = 1; b < 256; ++b) {
        const char32_t c = platform::cp437Character(static_cast<unsigned char>(b));
        // Leaves out the control ranges, below 32 and from 127 to 159, which a terminal could act
        // on instead of showing.
        EXPECT_TRUE(c >= 32 && c != 127 && (c < 0x80 || c >= 0xA0)) << b;
        EXPECT_TRUE(seen.insert(c).second) << b;
    }
}

TEST(Cp437, HighCodesComeBackFromTheirCharacters)
{
    for (int b = 128; b < 256; ++b)
        EXPECT_EQ(platform::cp437HighCode(platform::cp437Character(static_cast<unsigned char>(b))), b);
    EXPECT_EQ(platform::cp437HighCode(U'\u263A'), 0); // glyph of a control code
    EXPECT_EQ(platform::cp437HighCode(U'\u20AC'), 0); // not in the code page
    EXPECT_EQ(platform::cp437HighCode(U'A'), 0);
}

} // namespace
