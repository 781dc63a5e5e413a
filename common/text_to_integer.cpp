/*
 * Turns text into a 16-bit integer in one left-to-right pass over blanks, sign, `$` mark and
 * digits. The strict form gives nothing for a bad text; the other turns that into 0, which a
 * caller cannot tell from a real 0.
 */
#include "common/text_to_integer.h"

namespace common {

namespace {

int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

} // namespace

std::optional<std::int16_t> wholeInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size())
        return std::nullopt;

    long value = 0;
    for (; i < text.size(); ++i) {
        int digit = digitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Tested after each digit, so the value stays below 0x100000 and a long run of digits
        // cannot overflow.
        if (value > 0xFFFF)
            return std::nullopt;
    }
    if (base == 16) {
        // A hexadecimal value is the 16-bit pattern itself: $FFFF is -1.
        long pattern = negative ? (0x10000 - value) & 0xFFFF : value;
        // -$1 gives 0x10000 - 1 = 0xFFFF, which is -1; the mask brings -$0 back from 0x10000 to 0.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern));
    }
    if (negative)
        value = -value;
    if (value < -32768 || value > 32767)
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

std::int16_t textToInteger(std::string_view text)
{
    return wholeInteger(text).value_or(0);
}

} // namespace common
