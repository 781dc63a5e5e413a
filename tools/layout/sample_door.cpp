// A 2.0 door as it stands on the evening of 4 March 1996. With the default
// limits (30 days, age rule off) the night of 5 March frees three areas:
//
//   a  Chat Corner    last message 01/20/96                  freed: idle
//   b  Retro Gaming   owner's last call 01/15/96             freed: owner away
//   c  Garden Path    busy, but created 01/02/96 (62 days)   kept; freed by age
//                                                            when the limit is
//                                                            below 62 days
//   d  Sysop Lounge   idle since 01/05/96, protected         kept
//   e  Abandoned!     waits for a new owner                  skipped
//   f  Old Movies     owner "none"                           skipped
//   g  Book Nook      empty base since 03/01/96              kept
//   h  Night Sky      empty base since 01/25/96, owner not   freed: idle; the
//                     in user.dat                            notice replaces
//                                                            the placeholder
//   i to p            never used                             skipped
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/area_names.h"
#include "common/records.h"
#include "tools/layout/door_layout.h"

namespace door_layout {

namespace {

using common::AreaRecord;
using common::MessageRecord;
using common::UserRecord;

void writeFile(const std::string &directory, const std::string &name, const std::string &bytes)
{
    const std::string path = directory + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

struct Post {
    std::int16_t number;
    const char *from;
    const char *stamp;
    std::initializer_list<const char *> lines;
};

std::string messageBase(std::initializer_list<Post> posts)
{
    std::string bytes;
    for (const Post &post : posts) {
        MessageRecord record;
        record.from = post.from;
        record.stamp = post.stamp;
        record.number = post.number;
        std::size_t k = 0;
        for (const char *line : post.lines)
            record.lines.at(k++) = line;
        record.to = "All";
        bytes += record.encode();
    }
    return bytes;
}

// An empty base: the placeholder record, numbered -1, whose stamp holds the
// day from which the area's quiet is counted.
std::string emptyBase(const char *since)
{
    return messageBase({{-1, "", since, {}}});
}

struct Area {
    const char *owner;
    const char *name;
    std::int16_t msgCounter;
    const char *created;
};

} // namespace

void writeSampleDoor(const std::string &directory)
{
    const std::vector<Area> areas = {
        {"Night Owl", "Chat Corner", 41, "010296"},  {"Pixel Pete", "Retro Gaming", 17, "010896"},
        {"Green Thumb", "Garden Path", 8, "010296"}, {"The Sysop", "Sysop Lounge", 120, "010296"},
        {"none", "Abandoned!", 23, "010396"},        {"none", "Old Movies", 5, "010496"},
        {"Page Turner", "Book Nook", 0, "030196"},   {"Star Gazer", "Night Sky", 0, "012596"},
    };

    std::string main;
    std::string dates;
    for (int n = 1; n <= common::areaCount; ++n) {
        if (n <= static_cast<int>(areas.size())) {
            const Area &area = areas[static_cast<std::size_t>(n - 1)];
            main += AreaRecord{area.owner, area.name, area.msgCounter}.encode();
            dates += common::AreaDateRecord{area.created}.encode();
        } else {
            main += AreaRecord{common::vacantMark, common::vacantMark, 0}.encode();
            dates += common::AreaDateRecord{"010296"}.encode();
        }
    }
    writeFile(directory, "main.dat", main);
    writeFile(directory, "main2.dat", dates);

    common::MaintSettings settings; // the default limits
    settings.exempt[3] = 1;         // Sysop Lounge
    writeFile(directory, "maint.dat", settings.encode());

    struct Caller {
        const char *login;
        const char *display;
        const char *lastCall;
    };
    std::string users;
    for (const Caller &caller :
         {Caller{"NIGHT OWL", "Night Owl", "030496"}, Caller{"PIXEL PETE", "Pixel Pete", "011596"},
          Caller{"GREEN THUMB", "Green Thumb", "030596"}, Caller{"THE SYSOP", "The Sysop", "030596"},
          Caller{"PAGE TURNER", "Page Turner", "030296"}, Caller{"LURKER", "Lurker", ""}}) {
        UserRecord user;
        user.loginName = caller.login;
        user.displayName = caller.display;
        user.lastCall = caller.lastCall;
        users += user.encode();
    }
    writeFile(directory, "user.dat", users);

    writeFile(directory, "msga.dat",
              messageBase({{39, "Night Owl", "01/15/96  20:30", {"Welcome to the Chat Corner!"}},
                           {40, "Lurker", "01/18/96  21:00", {"Anyone here tonight?"}},
                           {41, "Night Owl", "01/20/96  22:15", {"Quiet week. See you all soon."}}}));
    writeFile(directory, "msgb.dat",
              messageBase({{16, "Green Thumb", "02/27/96  18:05", {"Does anyone still own a 2600?"}},
                           {17, "Lurker", "03/02/96  19:40", {"Two of them, in the attic."}}}));
    writeFile(directory, "msgc.dat",
              messageBase({{7, "Green Thumb", "03/01/96  07:30", {"Seedlings are up."}},
                           {8, "Page Turner", "03/04/96  08:45", {"Mine too, finally."}}}));
    writeFile(directory, "msgd.dat", messageBase({{120, "The Sysop", "01/05/96  23:59", {"Board rules, read them."}}}));
    writeFile(directory, "msge.dat", messageBase({{23, "Someone", "01/03/96  12:00", {"Last words."}}}));
    writeFile(directory, "msgf.dat", messageBase({{5, "Lurker", "01/10/96  16:20", {"Casablanca, again."}}}));
    writeFile(directory, "msgg.dat", emptyBase("030196"));
    writeFile(directory, "msgh.dat", emptyBase("012596"));

    for (int area : {1, 2, 4, 8})
        writeFile(directory, common::privateFileName(area), "private notes of area " + std::to_string(area) + "\r\n");
    // Busy flags a crashed node may have left behind.
    for (const char *flag : {"node.1", "node.2", "d.bsy", "main.bsy"})
        writeFile(directory, flag, "");
}

} // namespace door_layout
