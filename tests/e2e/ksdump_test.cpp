// ksdump as built, on the sample and previous doors: what it shows of each
// file and layout, how it reports a cut or damaged file, the JSON document,
// and that it leaves the directory exactly as it found it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/letter_case.h"
#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

using Json = nlohmann::json;

enum class DoorKind { sample, previous, previousUpperCase, afterNight };

struct Door {
    e2e::TempDir dir;
    explicit Door(DoorKind kind)
    {
        if (kind == DoorKind::sample || kind == DoorKind::afterNight)
            door_layout::writeSampleDoor(dir.path());
        else
            door_layout::writePreviousDoor(dir.path());
        if (kind == DoorKind::previousUpperCase)
            for (const char *name : {"main.dat", "msga.dat", "user.dat"}) {
                std::rename(dir.file(name).c_str(), dir.file(platform::uppered(name)).c_str());
            }
        if (kind == DoorKind::afterNight) // frees a, b and h, posting a notice into each
            e2e::runIn(dir.path(), e2e::ksweepPath());
    }
    e2e::RunResult dump(std::vector<std::string> arguments = {}) const
    {
        e2e::RunOptions options;
        options.arguments = std::move(arguments);
        options.fakeTime.clear();
        return e2e::runIn(dir.path(), KSDUMP_PATH, options);
    }
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> out;
        for (const std::string &name : dir.names())
            out[name] = *dir.get(name);
        return out;
    }
};

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool hasLineWith(const std::string &text, const std::string &fragment)
{
    for (const std::string &line : linesOf(text))
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

struct Golden {
    const char *what;
    DoorKind door;
    std::vector<std::string> arguments;
    std::vector<std::string> lines; // each must appear within one line
};

const std::vector<Golden> goldens = {
    {"door at a glance, 2.0",
     DoorKind::sample,
     {},
     {"2.0 layout, 16 areas", "Settings (maint.dat): inactive days 30, maximum days 0 (rule off), protected: d",
      "Users: 6", "  a  \"Chat Corner\"", "base msga.dat: 3 records, last 01/20/96  22:15",
      "\"Abandoned!\" (abandoned)", "\"Old Movies\" (no owner)",
      "counter 120  created 010296  protected  base msgd.dat", "base msgg.dat: empty base, quiet since 030196",
      "  p  \"\u00A0\" (vacant)"}},
    {"door at a glance, previous",
     DoorKind::previous,
     {},
     {"previous layout, 8 areas", "Users: 15", "  d  \"Conversations About Everything Else\"",
      "base msge.dat: empty base, quiet since 020196", "base msgf.dat: 0 records", "  c  ", "no message base",
      "Note: previous layout: run KSLIFT20 first; it deletes maint.dat and main2.dat"}},
    {"area directory and dates, 2.0",
     DoorKind::sample,
     {"main.dat", "main2.dat"},
     {"main.dat: area directory, 2.0 layout, 1056 bytes, 16 records", "record 4 (area e)", "  owner: \"none\"",
      "  sentinel: \"abandoned\"", "  msgCounter: 41",
      "main2.dat: area creation dates, 2.0 layout, 112 bytes, 16 records", "  created: \"012596\""}},
    {"settings",
     DoorKind::sample,
     {"maint.dat"},
     {"maint.dat: maintenance settings, 2.0 layout, 20 bytes", "  exempt: 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0",
      "  protected: d", "  inactiveDays: 30", "  maxDays: 0 (rule off)"}},
    {"users and a message base, 2.0",
     DoorKind::sample,
     {"user.dat", "msga.dat"},
     {"user.dat: user file, 2.0 layout, 630 bytes, 6 records", "  loginName: \"NIGHT OWL\"", "  lastCall: \"030496\"",
      "  areaWords: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
      "msga.dat: message base of area a, 2.0 layout, 3660 bytes, 3 records", "  stamp: \"01/18/96  21:00\"",
      "     1: \"Anyone here tonight?\"", "  to: \"All\""}},
    {"the empty-base placeholder",
     DoorKind::sample,
     {"msgg.dat"},
     {"record 0: empty base, quiet since 030196", "  number: -1"}},
    {"previous layouts, code page 437 and letter case",
     DoorKind::previousUpperCase,
     {"main.dat", "user.dat", "msga.dat"},
     {"MAIN.DAT: area directory, previous layout, 560 bytes, 8 records",
      "  name: \"Conversations About Everything Else\"", "USER.DAT: user file, previous layout, 1335 bytes, 15 records",
      "  displayName: \"Night Owl  \"", "  displayName: \"M\u00FCller\"", "  areaWords: 10 11 12 13 14 15 16 17",
      "MSGA.DAT: message base of area a, previous layout, 11890 bytes, 10 records",
      "     1: \"@X0FMessage number 1\""}},
    {"a notice after the night: colour codes and a control byte as glyphs",
     DoorKind::afterNight,
     {"msgh.dat"},
     {"msgh.dat: message base of area h, 2.0 layout, 1220 bytes, 1 record", "  from: \"AutoMatic Maintenance\"",
      "  stamp: \"03/05/96  14:07\"", "     1: \"@X8DThis Area Is Now Available!\"", "     5: \"\u2190\"",
      "    14: \"@X0EPress \"@X0CT@X0E\" to take over this Kestle!\""}},
};

TEST(KsdumpShows, EachLayoutAndFileKind)
{
    for (const Golden &golden : goldens) {
        SCOPED_TRACE(golden.what);
        const Door door(golden.door);
        const auto result = door.dump(golden.arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        for (const std::string &line : golden.lines)
            EXPECT_TRUE(hasLineWith(result.out, line)) << "missing: " << line << "\n" << result.out;
    }
}

TEST(KsdumpShows, NoByteAsAControlCharacter)
{
    const Door door(DoorKind::afterNight);
    std::vector<std::string> all = {"main.dat", "main2.dat", "maint.dat", "user.dat"};
    for (char letter = 'a'; letter <= 'h'; ++letter)
        all.push_back(std::string("msg") + letter + ".dat");
    for (const auto &arguments : {std::vector<std::string>{}, all}) {
        const auto result = door.dump(arguments);
        for (char c : result.out)
            EXPECT_FALSE((static_cast<unsigned char>(c) < 32 && c != '\n') || c == 127);
    }
}

TEST(KsdumpShows, CutFileAsFarAsItGoesAndSaysSoOnce)
{
    const Door door(DoorKind::sample);
    door.dir.put("msga.dat", door.dir.get("msga.dat")->substr(0, 1500));
    const std::string cut = "msga.dat: cut: the file ends 280 bytes into record 1 of 1220 bytes";

    const auto file = door.dump({"msga.dat"});
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, "ksdump: " + cut + "\n");
    EXPECT_TRUE(hasLineWith(file.out, "1: \"Welcome to the Chat Corner!\""));
    EXPECT_FALSE(hasLineWith(file.out, "Anyone here tonight?"));

    const auto glance = door.dump();
    EXPECT_EQ(glance.status, 1);
    EXPECT_EQ(glance.err, "ksdump: " + cut + "\n");
    EXPECT_TRUE(hasLineWith(glance.out, "base msga.dat: 1 record, last 01/15/96  20:30"));
    EXPECT_TRUE(hasLineWith(glance.out, "  p  "));
}

TEST(KsdumpShows, DamagedRecordsAndTheRestOfTheFile)
{
    const Door door(DoorKind::sample);
    std::string users = *door.dir.get("user.dat");
    users[2 * 105 + 31] = static_cast<char>(200); // record 2's displayName
    users[4 * 105 + 31] = static_cast<char>(31);  // record 4's, just over
    door.dir.put("user.dat", users);

    const auto result = door.dump({"user.dat", "maint.dat"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ksdump: user.dat: record 2: displayName claims 200 characters, more than its 30 "
                          "(2 damaged records in all)\n");
    EXPECT_TRUE(hasLineWith(result.out, "record 5"));
    EXPECT_TRUE(hasLineWith(result.out, "  displayName: \"Lurker\""));
    EXPECT_TRUE(hasLineWith(result.out, "  inactiveDays: 30")); // the next file still shown

    // A message's line is named by its place.
    std::string base = *door.dir.get("msgb.dat");
    base[1220 + 49 + 76 * 14] = static_cast<char>(76); // record 1's line 15
    door.dir.put("msgb.dat", base);
    EXPECT_EQ(door.dump({"msgb.dat"}).err,
              "ksdump: msgb.dat: record 1: line 15 claims 76 characters, more than its 75\n");
}

TEST(KsdumpShows, WhatIsMissingOrNoDoorFile)
{
    const e2e::TempDir empty;
    e2e::RunOptions options;
    options.fakeTime.clear();
    const auto glance = e2e::runIn(empty.path(), KSDUMP_PATH, options);
    EXPECT_EQ(glance.status, 1);
    EXPECT_EQ(glance.err, "ksdump: main.dat: not found\n");

    const Door door(DoorKind::sample);
    const auto elsewhere = e2e::runIn(empty.path(), KSDUMP_PATH, [&] {
        e2e::RunOptions withDoor = options;
        withDoor.arguments = {door.dir.path()};
        return withDoor;
    }());
    EXPECT_EQ(elsewhere.status, 0);
    EXPECT_TRUE(hasLineWith(elsewhere.out, "Door in " + door.dir.path() + ", 2.0 layout, 16 areas"));

    const auto files = door.dump({"msgo.dat", "log.txt", "main.dat"});
    EXPECT_EQ(files.status, 1);
    EXPECT_TRUE(hasLineWith(files.err, "ksdump: msgo.dat: not found"));
    EXPECT_TRUE(hasLineWith(files.err, "ksdump: log.txt: not a door file"));
    EXPECT_TRUE(hasLineWith(files.out, "main.dat: area directory, 2.0 layout"));
}

TEST(KsdumpJson, ParsesBackToTheSameDoor)
{
    const Door door(DoorKind::sample);
    const auto glance = door.dump({"--json"});
    ASSERT_EQ(glance.status, 0);
    const Json doorJson = Json::parse(glance.out).at("door");
    EXPECT_EQ(doorJson["layout"], "2.0");
    ASSERT_EQ(doorJson["areas"].size(), 16u);
    EXPECT_EQ(doorJson["areas"][0]["name"], "Chat Corner");
    EXPECT_EQ(doorJson["areas"][0]["base"]["records"], 3);
    EXPECT_EQ(doorJson["areas"][0]["base"]["lastStamp"], "01/20/96  22:15");
    EXPECT_EQ(doorJson["areas"][3]["protected"], true);
    EXPECT_EQ(doorJson["areas"][6]["base"]["emptyBase"], true);
    EXPECT_EQ(doorJson["areas"][8]["sentinel"], "vacant");
    EXPECT_EQ(doorJson["areas"][8]["base"], nullptr);
    EXPECT_EQ(doorJson["settings"]["protected"], Json::array({"d"}));
    EXPECT_EQ(doorJson["users"], 6);
    EXPECT_TRUE(doorJson["problems"].empty());

    const Door previous(DoorKind::previous);
    const auto files = previous.dump({"--json", "user.dat", "msga.dat", "nosuch.dat"});
    EXPECT_EQ(files.status, 1);
    const Json list = Json::parse(files.out).at("files");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["layout"], "previous");
    EXPECT_EQ(list[0]["users"][7]["displayName"], "M\u00FCller");
    EXPECT_EQ(list[0]["users"][0]["areaWords"].size(), 8u);
    EXPECT_EQ(list[0]["problem"], nullptr);
    EXPECT_EQ(list[1]["messages"][9]["lines"].size(), 15u);
    EXPECT_EQ(list[1]["messages"][9]["number"], 10);
    EXPECT_FALSE(list[1]["messages"][9].contains("to"));
    EXPECT_FALSE(list[2]["problem"].is_null());
}

TEST(Ksdump, ChangesNothingInTheDirectory)
{
    for (DoorKind kind : {DoorKind::sample, DoorKind::previous}) {
        const Door door(kind);
        const auto before = door.files();
        door.dump();
        door.dump({"--json"});
        door.dump({"main.dat", "main2.dat", "maint.dat", "user.dat", "msga.dat", "msgc.dat", "msgp.dat"});
        EXPECT_EQ(door.files(), before);
    }
    const e2e::TempDir empty; // no maint.dat or main2.dat made, as a night would
    e2e::RunOptions options;
    options.fakeTime.clear();
    e2e::runIn(empty.path(), KSDUMP_PATH, options);
    EXPECT_TRUE(empty.names().empty());
}

TEST(Ksdump, CommandLine)
{
    const Door door(DoorKind::sample);
    const auto help = door.dump({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(hasLineWith(help.out, "Usage: ksdump [--json] [DIRECTORY | FILE...]"));
    const auto version = door.dump({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("ksdump (Kestle door tools) ") + KESTLE_VERSION + "\n");
    const auto bogus = door.dump({"--bogus"});
    EXPECT_EQ(bogus.status, 2);
    EXPECT_TRUE(hasLineWith(bogus.err, "ksdump: unknown option --bogus"));
    EXPECT_EQ(bogus.out, "");
}

} // namespace
