// A door directory of the previous version, for trying KSLIFT20 and for its
// end-to-end tests. Written field by field from the previous layouts.
//
// After an upgrade on 5 March 1996 and the default settings (30 days, no
// maximum), a maintenance night frees area 2 (its last message is of
// 10 January) and area 7 (its owner last called on 1 November 1995) and
// keeps the others. 15 users, 25 messages; msgc.dat is missing.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_layouts.h"
#include "common/records.h"
#include "tools/layout/door_layout.h"

namespace door_layout {

namespace {

using common::putInt16;
using common::putText;
using common::putWord;

std::string userRecord(std::string_view login, std::string_view display, std::string_view lastCall, int seed)
{
    constexpr const common::UserLayout &fields = common::previousUserLayout;
    std::string bytes(fields.size, '\0');
    putText(bytes.data(), fields.loginName, login);
    putText(bytes.data(), fields.displayName, display);
    putWord(bytes.data(), fields.extra1, static_cast<std::uint16_t>(0x0100 + seed));
    putWord(bytes.data(), fields.extra2, static_cast<std::uint16_t>(0xFF00 - seed));
    putText(bytes.data(), fields.lastCall, lastCall);
    for (std::size_t i = 0; i < fields.areaWords.count; ++i)
        common::putWord(&bytes[fields.areaWords.at(i)], static_cast<std::uint16_t>(seed * 10 + static_cast<int>(i)));
    return bytes;
}

std::string areaRecord(std::string_view owner, std::string_view name, int msgCounter)
{
    constexpr const common::AreaLayout &fields = common::previousAreaLayout;
    std::string bytes(fields.size, '\0');
    putText(bytes.data(), fields.owner, owner);
    putText(bytes.data(), fields.name, name);
    putInt16(bytes.data(), fields.msgCounter, static_cast<std::int16_t>(msgCounter));
    return bytes;
}

std::string messageRecord(std::string_view from, std::string_view stamp, int number)
{
    constexpr const common::MessageLayout &fields = common::previousMessageLayout;
    std::string bytes(fields.size, '\0');
    putText(bytes.data(), fields.from, from);
    putText(bytes.data(), fields.stamp, stamp);
    putInt16(bytes.data(), fields.number, static_cast<std::int16_t>(number));
    putText(bytes.data(), fields.lines.at(0), "@X0FMessage number " + std::to_string(number));
    putText(bytes.data(), fields.lines.at(1), "Posted " + std::string(stamp));
    putText(bytes.data(), fields.lines.at(14), "-- " + std::string(from));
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

std::string previousSettings(int inactiveDays, int maxDays)
{
    std::string bytes(previousSettingsLayout.size, '\0');
    putInt16(bytes.data(), previousSettingsLayout.inactiveDays, static_cast<std::int16_t>(inactiveDays));
    putInt16(bytes.data(), previousSettingsLayout.maxDays, static_cast<std::int16_t>(maxDays));
    return bytes;
}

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
    writeFile(directory, "maint.dat", previousSettings(30, 90));
    std::string created;
    for (int n = 0; n < common::previousAreaCount; ++n)
        created += common::AreaDateRecord{"010195"}.encode();
    writeFile(directory, "main2.dat", created);
}

} // namespace door_layout
