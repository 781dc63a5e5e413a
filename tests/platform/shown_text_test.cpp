// How a text that is UTF-8 already (a path) is shown: as it is, but for
// control characters and bytes that are no UTF-8, which are escaped.
#include <gtest/gtest.h>

#include <string>

#include "platform/shown_text.h"

namespace {

// Checks which bytes of a text reach the screen unchanged and which are written out as a
// backslash, an x and two lower-case hex digits. The first test compares single texts with their
// exact result. The second feeds in a sweep of byte pairs and walks the result one character at a
// time, so it relies on platform::utf8CharacterLength as well as on shownUtf8.
TEST(ShownUtf8, ValidTextAsItIsControlsFormatCharactersAndInvalidBytesEscaped)
{
    // Where a hex escape is followed by a character that is itself a hex digit, the literal is
    // split in two: unsplit, "\x9b2J" would be read as one longer escape. The NUL case gives its
    // length, 3, because a plain literal would end at the NUL.
    const struct {
        const char *what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain path", "/srv/bbs/kestle", "/srv/bbs/kestle"},
        {"two-byte character", "/srv/k\xc3\xa9stle", "/srv/k\xc3\xa9stle"},
        {"three and four bytes", "\xe2\x94\x80 \xf0\x9f\x90\xa6", "\xe2\x94\x80 \xf0\x9f\x90\xa6"},
        {"backslash and quote kept", "a\\b\"c", "a\\b\"c"},
        {"escape sequence", "door\x1b[2Jx", "door\\x1b[2Jx"},
        {"C0 line end, tab, bell", "a\nb\tc\x07", "a\\x0ab\\x09c\\x07"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"C1 CSI as UTF-8",
         "a\xc2\x9b"
         "2J",
         "a\\xc2\\x9b2J"},
        {"last C1 and first after it", "\xc2\x9f\xc2\xa0", "\\xc2\\x9f\xc2\xa0"},
        {"lone high byte (code page 437)", "k\x82stle", "k\\x82stle"},
        {"lone continuation", "\x80", "\\x80"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"overlong three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"cut at the end", "ab\xe2\x94", "ab\\xe2\\x94"},
        {"lead then ASCII", "\xc3Z", "\\xc3Z"},
        {"line separator",
         "a\xe2\x80\xa8"
         "b",
         "a\\xe2\\x80\\xa8"
         "b"},
        {"paragraph separator", "\xe2\x80\xa9", "\\xe2\\x80\\xa9"},
        {"zero-width space, first of its run", "\xe2\x80\x8b", "\\xe2\\x80\\x8b"},
        {"right-to-left mark, last of its run", "\xe2\x80\x8f", "\\xe2\\x80\\x8f"},
        {"en dash before the run kept", "\xe2\x80\x93", "\xe2\x80\x93"},
        {"left-to-right embedding", "\xe2\x80\xaa", "\\xe2\\x80\\xaa"},
        {"right-to-left override", "log\xe2\x80\xaetxt", "log\\xe2\\x80\\xaetxt"},
        {"narrow no-break space after the overrides kept", "\xe2\x80\xaf", "\xe2\x80\xaf"},
        {"left-to-right isolate", "\xe2\x81\xa6", "\\xe2\\x81\\xa6"},
        {"pop directional isolate", "\xe2\x81\xa9", "\\xe2\\x81\\xa9"},
        {"word joiner before the isolates kept", "\xe2\x81\xa0", "\xe2\x81\xa0"},
        {"byte-order mark", "\xef\xbb\xbfname", "\\xef\\xbb\\xbfname"},
        {"empty", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::shownUtf8(c.text), c.shown);
    }
}

TEST(ShownUtf8, WhatItGivesIsValidUtf8WithoutControlBytes)
{
    // Every byte value alone and after each lead byte.
    std::string all;
    // The space after each pair keeps a lead byte of a longer sequence from being completed by the
    // next pair. So c2 a9 can pass as one character, while e2 80 is cut short and must be escaped.
    for (int a = 0; a < 256; ++a)
        for (int b : {0x00, 0x41, 0x80, 0x9b, 0xa9, 0xbf, 0xc0})
            all += std::string{static_cast<char>(a), static_cast<char>(b), ' '};
    const std::string shown = platform::shownUtf8(all);
    for (std::size_t at = 0; at < shown.size();) {
        const std::size_t length = platform::utf8CharacterLength(std::string_view(shown).substr(at));
        // A length of 0 means no valid character starts here. Stopping at once also matters
        // because `at` would no longer advance.
        ASSERT_GT(length, 0u) << "at byte " << at;
        const auto lead = static_cast<unsigned char>(shown[at]);
        ASSERT_FALSE(length == 1 && (lead < 0x20 || lead == 0x7f)) << "at byte " << at;
        // c2 80 to c2 9f encode U+0080 to U+009F, the C1 controls; c2 a0 is the first pair past
        // them.
        ASSERT_FALSE(length == 2 && lead == 0xc2 && static_cast<unsigned char>(shown[at + 1]) < 0xa0);
        at += length;
    }
}

} // namespace
