// A door directory of the previous version, for trying KSLIFT20 and for its
// end-to-end tests. Written byte by byte from the previous layouts.
//
// After an upgrade on 5 March 1996 and the default settings (30 days, no
// maximum), a maintenance night frees area 2 (its last message is of
// 10 January) and area 7 (its owner last called on 1 November 1995) and
// keeps the others. 15 users, 25 messages; msgc.dat is missing.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/layout/door_layout.h"

namespace door_layout {

namespace {

void putText(std::string &bytes, std::size_t offset, std::string_view text)
{
    bytes[offset] = static_cast<char>(text.size());
    std::memcpy(&bytes[offset + 1], text.data(), text.size());
}

void putWord(std::string &bytes, std::size_t offset, int value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// 89 bytes: loginName, displayName, extra1, extra2, lastCall, eight words.
std::string userRecord(std::string_view login, std::string_view display, std::string_view lastCall, int seed)
{
    std::string bytes(89, '\0');
    putText(bytes, 0, login);
    putText(bytes, 31, display);
    putWord(bytes, 62, 0x0100 + seed);
    putWord(bytes, 64, 0xFF00 - seed);
    putText(bytes, 66, lastCall);
    for (int i = 0; i < 8; ++i)
        putWord(bytes, 73 + 2 * static_cast<std::size_t>(i), seed * 10 + i);
    return bytes;
}

// 70 bytes: owner, name (up to 36 characters), msgCounter.
std::string areaRecord(std::string_view owner, std::string_view name, int msgCounter)
{
    std::string bytes(70, '\0');
    putText(bytes, 0, owner);
    putText(bytes, 31, name);
    putWord(bytes, 68, msgCounter);
    return bytes;
}

// 1189 bytes: from, stamp, number, fifteen lines.
std::string messageRecord(std::string_view from, std::string_view stamp, int number)
{
    std::string bytes(1189, '\0');
    putText(bytes, 0, from);
    putText(bytes, 31, stamp);
    putWord(bytes, 47, number);
    putText(bytes, 49, "@X0FMessage number " + std::to_string(number));
    putText(bytes, 49 + 76, "Posted " + std::string(stamp));
    putText(bytes, 49 + 76 * 14, "-- " + std::string(from));
    return bytes;
}

// `count` messages numbered from 1, a day apart, the last on `lastDay` of
// `month` 1996.
std::string messageBase(std::string_view from, int count, int month, int lastDay)
{
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
        const int day = lastDay - (count - i);
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "%02d/%02d/96  %02d:%02d", month, day, 8 + i, 5 * i);
        bytes += messageRecord(from, stamp, i);
    }
    return bytes;
}

void writeFile(const std::string &directory, const std::string &name, const std::string &bytes)
{
    std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + name);
}

} // namespace

void writePreviousDoor(const std::string &directory)
{
    struct User {
        const char *login, *display, *lastCall;
    };
    // Mixed-case logins and display names with trailing blanks, as the
    // previous version stored them.
    const std::vector<User> users = {
        {"nightowl", "Night Owl  ", "030496"},
        {"PixelPusher", "Pixel Pusher", "030396"},
        {"greenThumb", "Green Thumb ", "030296"},
        {"longtalker", "Long Talker", "022896"},
        {"SYSOP", "Sysop", "030596"},
        {"quietone", "Quiet One   ", "110195"},
        {"bargainhunter", "Bargain Hunter", "030196"},
        {"m\x81ller", "M\x81ller", "021596"},
        {"lurker", "  ", "010296"},
        {"newbie", "New Bie", ""},
        {"ham radio", "Ham Radio Fan", "022096"},
        {"chess4ever", "Chess 4 Ever ", "022296"},
        {"modem", "Modem Man", "030396"},
        {"wanderer", "The Wanderer", "120995"},
        {"x", "X", "030496"},
    };
    std::string userFile;
    int seed = 1;
    for (const User &u : users)
        userFile += userRecord(u.login, u.display, u.lastCall, seed++);
    writeFile(directory, "user.dat", userFile);

    std::string areaFile;
    areaFile += areaRecord("Night Owl", "The Lounge", 10);
    areaFile += areaRecord("Pixel Pusher", "Retro Games", 5);
    areaFile += areaRecord("Green Thumb", "Gardening Corner", 0);
    areaFile += areaRecord("Long Talker", "Conversations About Everything Else", 3); // 35 characters
    areaFile += areaRecord("none", "Abandoned!", 7);
    areaFile += areaRecord("Sysop", "Sysop's Corner", 0);
    areaFile += areaRecord("Quiet One", "Poetry Nook", 2);
    areaFile += areaRecord("Bargain Hunter", "Swap Meet", 4);
    writeFile(directory, "main.dat", areaFile);

    writeFile(directory, "msga.dat", messageBase("Night Owl", 10, 3, 1));
    writeFile(directory, "msgb.dat", messageBase("Pixel Pusher", 5, 1, 10));
    writeFile(directory, "msgd.dat", messageBase("Long Talker", 3, 3, 3));
    // An empty base's placeholder: number -1, a CompactDate in its stamp.
    writeFile(directory, "msge.dat", messageRecord("", "020196", -1));
    writeFile(directory, "msgf.dat", "");
    writeFile(directory, "msgg.dat", messageBase("Quiet One", 2, 2, 25));
    writeFile(directory, "msgh.dat", messageBase("Bargain Hunter", 4, 2, 20));

    // The previous version's settings files; the upgrade deletes both.
    writeFile(directory, "maint.dat", std::string(8, '\0') + std::string("\x1E\0\x5A\0", 4));
    std::string created;
    for (int n = 0; n < 8; ++n)
        created += std::string("\x06") + "010195";
    writeFile(directory, "main2.dat", created);
}

} // namespace door_layout
