/*
 * Pins textToInteger to 16-bit signed results: "$FFFF" wraps to -1, while "32768" and "$10000" are
 * out of range and give 0. Leading blanks are accepted but trailing ones are not, and a result of
 * 0 does not tell "0" from a bad text.
 */
#include <gtest/gtest.h>

#include "common/text_to_integer.h"

TEST(TextToInteger, ConvertsWholeTextsOnly)
{
    const struct {
        const char *text;
        int value;
    } cases[] = {
        {"0", 0},
        {"30", 30},
        {"365", 365},
        {"-5", -5},
        {"+7", 7},
        {"  12", 12},
        {"007", 7},
        {"$1F", 31},
        {"$ff", 255},
        {"$FFFF", -1},
        {"-$10", -16},
        {"32767", 32767},
        {"-32768", -32768},
        // Not whole numbers: 0.
        {"", 0},
        {"abc", 0},
        {"1 2", 0},
        {"12 ", 0},
        {"-", 0},
        {"+-1", 0},
        {"$", 0},
        {"$G", 0},
        {"1/", 0},
        {"32768", 0},
        {"99999", 0},
        {"$10000", 0},
        {"1a", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(common::textToInteger(c.text), c.value) << '"' << c.text << '"';
}
