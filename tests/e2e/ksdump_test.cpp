// ksdump as built, on the sample and previous doors: what it shows of each
// file and layout, how it reports a cut or damaged file, the JSON document,
// and that it leaves the directory exactly as it found it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/records.h"
#include "platform/letter_case.h"
#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

using Json = nlohmann::json;

// Runs the built ksdump as a separate process on door directories made for the purpose, and judges
// it by exit status, standard output and standard error. A test builds a Door of the kind it
// needs, cuts, patches or swaps files in it where the case asks for that, and then calls dump; the
// changes have to come first, since a dump reads what is on disk at that moment. Output is checked
// in two ways: hasLineWith looks for fragments within single lines, and expectGolden compares a
// whole text with a stored file, after withoutFolder has taken out the directory's changing name.
// Statuses follow one pattern throughout: 0 for a sound door, 1 when something is missing or
// damaged, 2 for an unknown option.
enum class DoorKind { sample, previous, previousUpperCase, afterNight };

// A door in a temporary directory of its own, built by the constructor. A const Door fixes which
// directory it is, not what lies in it: tests still write through dir.put on const objects.
struct Door {
    e2e::TempDir dir;
    explicit Door(DoorKind kind)
    {
        if (kind == DoorKind::sample || kind == DoorKind::afterNight)
            door_layout::writeSampleDoor(dir.path());
        else
            door_layout::writePreviousDoor(dir.path());
        // Just these three files get upper-case names. The golden for this kind asks for them in
        // lower case and expects MAIN.DAT, USER.DAT and MSGA.DAT in the headings, so it checks
        // both that the lookup ignores case and that the name shown is the one on disk.
        if (kind == DoorKind::previousUpperCase)
            for (const char *name : {"main.dat", "msga.dat", "user.dat"}) {
                std::rename(dir.file(name).c_str(), dir.file(platform::uppered(name)).c_str());
            }
        // The night runs with runIn's default options, so the notice stamp 03/05/96  14:07 that a
        // golden expects depends on the clock set there. Its status is not looked at here; a night
        // that failed would show up as missing lines in the tests.
        if (kind == DoorKind::afterNight) // frees a, b and h, posting a notice into each
            e2e::runIn(dir.path(), e2e::ksweepPath());
    }
    // Runs in the door's directory, so file arguments are bare names. With no arguments ksdump
    // gives the door at a glance, with file names the records of those files.
    e2e::RunResult dump(std::vector<std::string> arguments = {}) const
    {
        e2e::RunOptions options;
        options.arguments = std::move(arguments);
        // The default is emptied, so no fixed clock is asked for; the dates the tests expect are
        // those stored in the door's files.
        options.fakeTime.clear();
        return e2e::runIn(dir.path(), KSDUMP_PATH, options);
    }
    // Maps names to whole contents, so comparing two of these maps finds a file added, removed,
    // renamed or altered, though not one rewritten with the same bytes.
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> out;
        for (const std::string &name : dir.names())
            out[name] = *dir.get(name);
        return out;
    }
};

// Splits at newlines and leaves them out. Text after the last newline is dropped, so a last line
// without its newline is invisible to hasLineWith as well.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A fragment has to lie within one line: one that holds a newline is never found, and halves on
// two neighbouring lines do not count as a match.
bool hasLineWith(const std::string &text, const std::string &fragment)
{
    for (const std::string &line : linesOf(text))
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

// One run of ksdump and what it must print. The order of the lines is not checked, nor is other
// output between them, so a row pins down just the fragments it names.
struct Golden {
    const char *what;
    DoorKind door;
    std::vector<std::string> arguments;
    std::vector<std::string> lines; // each must appear within one line
};

// The sizes tie the layouts to their record lengths. In 2.0, main.dat is 16 * 66 = 1056 bytes,
// main2.dat 16 * 7 = 112, user.dat 6 * 105 = 630 and msga.dat 3 * 1220 = 3660. In the previous
// layout main.dat is 8 * 70 = 560, user.dat 15 * 89 = 1335 and msga.dat 10 * 1189 = 11890. A
// change to the sample doors' record counts has to be carried into these lines.
const std::vector<Golden> goldens = {
    {"door at a glance, 2.0",
     DoorKind::sample,
     {},
     {"2.0 layout, 16 areas", "Settings (maint.dat): inactive days 30, maximum days 0 (rule off), protected: d",
      "Users: 6", "  a  \"Chat Corner\"", "base msga.dat: 3 records, last 01/20/96  22:15",
      "\"Abandoned!\" (abandoned)", "\"Old Movies\" (no owner)",
      "counter 120  created 010296  protected  base msgd.dat", "base msgg.dat: empty base, quiet since 03/01/96",
      "  p  \"\u00A0\" (vacant)"}},
    {"door at a glance, previous",
     DoorKind::previous,
     {},
     {"previous layout, 8 areas", "Users: 15", "  d  \"Conversations About Everything Else\"",
      "base msge.dat: empty base, quiet since 02/01/96", "base msgf.dat: 0 records", "  c  ", "no message base",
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
     {"record 0: empty base, quiet since 03/01/96", "  number: -1"}},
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
      "    14: \"@X0EPress \\\"@X0CT@X0E\\\" to take over this Kestle!\""}},
};

TEST(KsdumpShows, EachLayoutAndFileKind)
{
    for (const Golden &golden : goldens) {
        SCOPED_TRACE(golden.what);
        // Built anew for each row, so that the renames or the night of one kind cannot show in the
        // next row.
        const Door door(golden.door);
        const auto result = door.dump(golden.arguments);
        EXPECT_EQ(result.status, 0);
        // Even the previous layout's advice to run KSLIFT20 belongs to standard output; standard
        // error stays empty on a sound door.
        EXPECT_EQ(result.err, "");
        for (const std::string &line : golden.lines)
            EXPECT_TRUE(hasLineWith(result.out, line)) << "missing: " << line << "\n" << result.out;
    }
}

// The door after a night is used because its notices hold colour codes and a control byte, which
// have to come out as visible text.
TEST(KsdumpShows, NoByteAsAControlCharacter)
{
    const Door door(DoorKind::afterNight);
    std::vector<std::string> all = {"main.dat", "main2.dat", "maint.dat", "user.dat"};
    for (char letter = 'a'; letter <= 'h'; ++letter)
        all.push_back(std::string("msg") + letter + ".dat");
    // The empty list stands for the glance, the second for the files record by record. Neither the
    // status nor standard error is checked here, just the bytes printed.
    for (const auto &arguments : {std::vector<std::string>{}, all}) {
        const auto result = door.dump(arguments);
        // The cast matters where char is signed: a byte of a UTF-8 sequence such as 0xC2 would be
        // negative, so less than 32, and be taken for a control character. 127 is DEL, which lies
        // outside the range below 32.
        for (char c : result.out)
            EXPECT_FALSE((static_cast<unsigned char>(c) < 32 && c != '\n') || c == 127);
    }
}

TEST(KsdumpShows, CutFileAsFarAsItGoesAndSaysSoOnce)
{
    const Door door(DoorKind::sample);
    // 1500 = 1220 + 280: record 0 stays whole and record 1 ends after 280 of its bytes.
    door.dir.put("msga.dat", door.dir.get("msga.dat")->substr(0, 1500));
    const std::string cut = "msga.dat: cut: the file ends 280 bytes into record 1 of 1220 bytes";

    const auto file = door.dump({"msga.dat"});
    EXPECT_EQ(file.status, 1);
    // Comparing the whole of standard error, not searching it, is what proves that the cut is told
    // once and nothing else is said.
    EXPECT_EQ(file.err, "ksdump: " + cut + "\n");
    EXPECT_TRUE(hasLineWith(file.out, "1: \"Welcome to the Chat Corner!\""));
    EXPECT_FALSE(hasLineWith(file.out, "Anyone here tonight?"));

    const auto glance = door.dump();
    EXPECT_EQ(glance.status, 1);
    EXPECT_EQ(glance.err, "ksdump: " + cut + "\n");
    // The glance counts whole records, so 1 remains of 3, and the last stamp is that of record 0.
    EXPECT_TRUE(hasLineWith(glance.out, "base msga.dat: 1 record, last 01/15/96  20:30"));
    // Area p is the last of the sixteen, so its row shows that a cut base does not end the
    // listing.
    EXPECT_TRUE(hasLineWith(glance.out, "  p  "));
}

TEST(KsdumpShows, DamagedRecordsAndTheRestOfTheFile)
{
    const Door door(DoorKind::sample);
    std::string users = *door.dir.get("user.dat");
    // Records are 105 bytes and byte 31 of one is the length of displayName, so this sets byte 2 *
    // 105 + 31 = 241. Where char is signed the value is held as -56; the message must still say
    // 200, which requires the length to be read as unsigned.
    users[2 * 105 + 31] = static_cast<char>(200); // record 2's displayName
    // Byte 4 * 105 + 31 = 451. A length of 31 is the smallest that breaks the limit of 30, so a
    // check that is off by one would miss it and the count of damaged records would be 1.
    users[4 * 105 + 31] = static_cast<char>(31);  // record 4's, just over
    door.dir.put("user.dat", users);

    const auto result = door.dump({"user.dat", "maint.dat"});
    EXPECT_EQ(result.status, 1);
    // The first damaged record is described and the others are merely counted, so a badly damaged
    // file still gives one line.
    EXPECT_EQ(result.err, "ksdump: user.dat: record 2: displayName claims 200 characters, more than its 30 "
                          "(2 damaged records in all)\n");
    // Record 5 is the last of the six, after both damaged ones.
    EXPECT_TRUE(hasLineWith(result.out, "record 5"));
    EXPECT_TRUE(hasLineWith(result.out, "  displayName: \"Lurker\""));
    EXPECT_TRUE(hasLineWith(result.out, "  inactiveDays: 30")); // the next file still shown

    // A message's line is named by its place.
    std::string base = *door.dir.get("msgb.dat");
    base[1220 + 49 + 76 * 14] = static_cast<char>(76); // record 1's line 15
    door.dir.put("msgb.dat", base);
    // With a single damaged record the message carries no count in brackets.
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
    // The run starts in the empty directory and names the door as its argument, so what is shown
    // can come from the argument alone. The lambda copies the options, which leaves the shared
    // ones without arguments.
    const auto elsewhere = e2e::runIn(empty.path(), KSDUMP_PATH, [&] {
        e2e::RunOptions withDoor = options;
        withDoor.arguments = {door.dir.path()};
        return withDoor;
    }());
    EXPECT_EQ(elsewhere.status, 0);
    EXPECT_TRUE(hasLineWith(elsewhere.out, "Door in " + door.dir.path() + ", 2.0 layout, 16 areas"));

    // The good file stands last on purpose of the check: its heading appears only if the two
    // failures before it did not stop the run, while the status still remembers them.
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
    // Both parse and at throw when the text is no JSON or has no "door", which fails the test at
    // once.
    const Json doorJson = Json::parse(glance.out).at("door");
    EXPECT_EQ(doorJson["layout"], "2.0");
    // An ASSERT, since the indexing below needs the areas to be there. Index 0 is area a, so 3 is
    // d, 6 is g and 8 is i.
    ASSERT_EQ(doorJson["areas"].size(), 16u);
    EXPECT_EQ(doorJson["areas"][0]["name"], "Chat Corner");
    EXPECT_EQ(doorJson["areas"][0]["base"]["records"], 3);
    EXPECT_EQ(doorJson["areas"][0]["base"]["lastStamp"], "01/20/96  22:15");
    EXPECT_EQ(doorJson["areas"][3]["protected"], true);
    EXPECT_EQ(doorJson["areas"][6]["base"]["emptyBase"], true);
    EXPECT_EQ(doorJson["areas"][8]["sentinel"], "vacant");
    // A vacant area has a null base, unlike area g, whose base exists and holds the empty-base
    // placeholder.
    EXPECT_EQ(doorJson["areas"][8]["base"], nullptr);
    EXPECT_EQ(doorJson["settings"]["protected"], Json::array({"d"}));
    EXPECT_EQ(doorJson["users"], 6);
    EXPECT_TRUE(doorJson["problems"].empty());

    const Door previous(DoorKind::previous);
    const auto files = previous.dump({"--json", "user.dat", "msga.dat", "nosuch.dat"});
    EXPECT_EQ(files.status, 1);
    const Json list = Json::parse(files.out).at("files");
    // A file that is not found still takes its place in the list, so entries match the arguments
    // by position.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["layout"], "previous");
    // The name is stored in code page 437 and must reach the JSON as UTF-8.
    EXPECT_EQ(list[0]["users"][7]["displayName"], "M\u00FCller");
    EXPECT_EQ(list[0]["users"][0]["areaWords"].size(), 8u);
    EXPECT_EQ(list[0]["problem"], nullptr);
    EXPECT_EQ(list[1]["messages"][9]["lines"].size(), 15u);
    // Records are counted from 0 and message numbers from 1, so record 9 carries number 10.
    EXPECT_EQ(list[1]["messages"][9]["number"], 10);
    // The previous layout has no addressee; the key is left out, not given as an empty text that
    // could be taken for data.
    EXPECT_FALSE(list[1]["messages"][9].contains("to"));
    EXPECT_FALSE(list[2]["problem"].is_null());
}

TEST(Ksdump, ChangesNothingInTheDirectory)
{
    for (DoorKind kind : {DoorKind::sample, DoorKind::previous}) {
        const Door door(kind);
        // The snapshot is taken before the first dump and compared after the third, so a change by
        // one of the three forms fails the test without saying which form made it.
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

// The same forms as KSWEEP20's and KSLIFT20's: "NAME VERSION", and an
// unknown option named in one line with status 2.
TEST(Ksdump, CommandLineInTheFormsOfTheOtherPrograms)
{
    const Door door(DoorKind::sample);
    const auto help = door.dump({"--help"});
    EXPECT_EQ(help.status, 0);
    // With a start position of 0, rfind can match nowhere but at the beginning, so this means
    // "starts with".
    EXPECT_EQ(help.out.rfind("Usage: ksdump [--json] [DIRECTORY | FILE...]\n       ksdump --help | --version\n", 0),
              0u);
    EXPECT_TRUE(hasLineWith(help.out, "See the manual page ksdump(1)."));
    for (const std::string &program : {e2e::ksweepPath(), e2e::ksliftPath(), std::string(KSDUMP_PATH)}) {
        // The part after the last slash, as the programs are expected to call themselves by their
        // file names.
        const std::string name = program.substr(program.rfind('/') + 1);
        SCOPED_TRACE(name);
        e2e::RunOptions options;
        options.arguments = {"--version"};
        const auto version = e2e::runIn(door.dir.path(), program, options);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, name + " " + KESTLE_VERSION + "\n");
        // Replaces the list that held --version; options is reused for the second run.
        options.arguments = {"--bogus"};
        const auto bogus = e2e::runIn(door.dir.path(), program, options);
        EXPECT_EQ(bogus.status, 2);
        EXPECT_EQ(bogus.err, name + ": unknown option '--bogus'; try '" + name + " --help'\n");
        EXPECT_EQ(bogus.out, "");
    }
}

namespace {

// The output with the door's directory, which differs from run to run, as
// DOOR.
std::string withoutFolder(std::string text, const std::string &folder)
{
    // The search goes on from the place just replaced, so folder must be neither empty nor a part
    // of "DOOR": either would match again at the same spot and the loop would not end.
    for (auto at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
        text.replace(at, folder.size(), "DOOR");
    return text;
}

// Compares `text` with the golden file `name`; KSDUMP_UPDATE_GOLDEN=1
// writes it instead.
void expectGolden(const std::string &name, const std::string &text)
{
    const std::string path = std::string(KSDUMP_GOLDEN_DIR) + "/" + name;
    // The test is whether the variable is set, not its value: KSDUMP_UPDATE_GOLDEN=0 rewrites the
    // files too. In this mode nothing is compared, so a pass says nothing about the output until
    // the new files have been read.
    if (std::getenv("KSDUMP_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    // A failed ASSERT leaves this function and not the test that called it, so the test's later
    // checks still run.
    ASSERT_TRUE(in) << "no golden file " << path;
    // The extra brackets round the first iterator keep this from being read as the declaration of
    // a function.
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, golden) << name;
}

// Areas are counted from 1 here, as against the JSON's list, which starts at 0. The door must have
// main.dat in the layout of common::AreaRecord.
void renameArea(const e2e::TempDir &dir, int area, const std::string &name)
{
    std::string main = *dir.get("main.dat");
    // With the 66-byte records of the 2.0 layout, area 3 begins at 2 * 66 = 132.
    const std::size_t at = static_cast<std::size_t>(area - 1) * common::AreaRecord::size;
    auto record = common::AreaRecord::decode(main.substr(at, common::AreaRecord::size));
    record.name = name;
    // The encoded record has to be as long as the one it replaces, or the areas after it would
    // shift.
    main.replace(at, common::AreaRecord::size, record.encode());
    dir.put("main.dat", main);
}

} // namespace

// A quote and a backslash inside a quoted text are escaped, so that the
// quotes that close it stay the only ones.
TEST(KsdumpGolden, QuotesAndBackslashesInTextsAreEscaped)
{
    const Door door(DoorKind::afterNight);
    // Area 3 is not among those the night frees (a, b and h). Without the C++ escapes the name is
    // Back\slash "Corner", with one backslash and two quotes.
    renameArea(door.dir, 3, "Back\\slash \"Corner\"");
    const auto notice = door.dump({"msgh.dat"});
    EXPECT_EQ(notice.status, 0);
    expectGolden("notice.txt", notice.out);
    const auto glance = door.dump();
    EXPECT_EQ(glance.status, 0);
    expectGolden("escaped_glance.txt", withoutFolder(glance.out, door.dir.path()));
    // The JSON holds the texts themselves.
    const Json json = Json::parse(door.dump({"--json"}).out);
    // Area 3 is index 2. The parser has undone JSON's own escapes, so the name must come back
    // exactly as it was put in, with no trace of the text view's escaping.
    EXPECT_EQ(json["door"]["areas"][2]["name"], "Back\\slash \"Corner\"");
}

// An upgrade stopped after user.dat and two bases: the glance says which
// file is in which layout, and that a new run of KSLIFT20 finishes it.
TEST(KsdumpGolden, AHalfUpgradedDoorSaysWhichFileIsInWhichLayout)
{
    const Door door(DoorKind::previous);
    // A second door is upgraded to the end and three of its files are copied over the first, which
    // gives the mixture without having to stop KSLIFT20 at the right moment.
    const Door upgraded(DoorKind::previous);
    e2e::RunOptions options;
    // In libfaketime's notation x1000 lets the clock run a thousand times as fast from the given
    // start.
    options.fakeTime = "@1996-03-05 14:07:00 x1000";
    ASSERT_EQ(e2e::runIn(upgraded.dir.path(), e2e::ksliftPath(), options).status, 0);
    for (const char *name : {"user.dat", "msga.dat", "msgb.dat"})
        door.dir.put(name, *upgraded.dir.get(name));

    const auto glance = door.dump();
    // A mixture of layouts is a state to be described, not damage: status 0 and an empty standard
    // error.
    EXPECT_EQ(glance.status, 0);
    EXPECT_EQ(glance.err, "");
    expectGolden("half_upgraded.txt", withoutFolder(glance.out, door.dir.path()));
    const Json json = Json::parse(door.dump({"--json"}).out)["door"];
    EXPECT_EQ(json["layouts"]["main.dat"], "previous");
    EXPECT_EQ(json["layouts"]["user.dat"], "2.0");
    EXPECT_EQ(json["layouts"]["msga.dat"], "2.0");
    EXPECT_FALSE(json["layouts"].contains("msgc.dat")); // there is none
    EXPECT_EQ(json["layouts"]["msgd.dat"], "previous");
    EXPECT_EQ(json["areas"][0]["base"]["layout"], "2.0");
    const auto base = door.dump({"msga.dat"});
    // 10 * 1220 = 12200 bytes, against 11890 before the upgrade. The base is read as 2.0 although
    // main.dat beside it is still in the previous layout.
    EXPECT_TRUE(hasLineWith(base.out, "msga.dat: message base of area a, 2.0 layout, 12200 bytes, 10 records"));
}

// main.dat and a base both cut: main.dat's size tells nothing, so each
// file's layout comes from its own bytes, and only the cut is reported.
// At a glance, a main.dat of seven areas is damaged and not read, as the
// programs refuse it.
TEST(KsdumpGolden, WhenMainDatCannotTellABaseIsReadByItsOwnBytes)
{
    const Door door(DoorKind::previous);
    // 500 = 7 * 70 + 10 in the previous layout, but it is no multiple of 66 either, so the size
    // fits neither.
    door.dir.put("main.dat", door.dir.get("main.dat")->substr(0, 500));
    // 11000 = 9 * 1189 + 299, and again 1220 does not divide it.
    door.dir.put("msga.dat", door.dir.get("msga.dat")->substr(0, 11000));
    const auto glance = door.dump();
    EXPECT_EQ(glance.status, 1);
    EXPECT_EQ(withoutFolder(glance.out, door.dir.path()), "Door in DOOR\n");
    EXPECT_EQ(glance.err,
              "ksdump: main.dat: cut: the file ends 10 bytes into record 7 of 70 bytes; holds 7 areas, 8 expected\n");
    // Named as a file, the same main.dat that the glance refuses is shown as far as its 7 whole
    // records go.
    const auto files = door.dump({"main.dat", "msga.dat"});
    EXPECT_TRUE(hasLineWith(files.out, "main.dat: area directory, previous layout, 500 bytes, 7 records"));
    EXPECT_TRUE(hasLineWith(files.out, "msga.dat: message base of area a, previous layout, 11000 bytes, 9 records"));
    EXPECT_EQ(files.err, "ksdump: main.dat: cut: the file ends 10 bytes into record 7 of 70 bytes; holds 7 areas, 8 "
                         "expected\n"
                         "ksdump: msga.dat: cut: the file ends 299 bytes into record 9 of 1189 bytes\n");
}

// At a glance main.dat and main2.dat are read as the night reads them, the
// sixteen records it needs, whatever their size: a main.dat of another
// count is named damaged and not read; of a long main2.dat the first
// sixteen dates are the areas' and the file is named damaged.
TEST(KsdumpGolden, AWrongSizedAreaFileIsNamedDamagedAtAGlance)
{
    // What an undamaged door prints. The row for the long main2.dat expects exactly this text, so
    // the surplus may change the error line and nothing in the listing.
    const Door sound(DoorKind::sample);
    const std::string soundGlance = withoutFolder(sound.dump().out, sound.dir.path());
    struct Sized {
        const char *name;
        std::uintmax_t bytes;
        std::string out;
        std::string err;
    };
    // 17 * 66 is a whole number of records, so the count alone is wrong and no cut is named; 15 *
    // 66 + 5 is both cut and short. For 2^30 = 1073741824 bytes, 16268815 * 66 leaves 34 and
    // 153391689 * 7 leaves 1.
    const std::vector<Sized> table = {
        {"main.dat", 17 * 66, "Door in DOOR\n", "ksdump: main.dat: holds 17 areas, 16 expected\n"},
        {"main.dat", 15 * 66 + 5, "Door in DOOR\n",
         "ksdump: main.dat: cut: the file ends 5 bytes into record 15 of 66 bytes; holds 15 areas, 16 expected\n"},
        {"main.dat", std::uintmax_t{1} << 30, "Door in DOOR\n",
         "ksdump: main.dat: cut: the file ends 34 bytes into record 16268815 of 66 bytes; holds 16268815 areas, 16 "
         "expected\n"},
        {"main2.dat", std::uintmax_t{1} << 30, soundGlance,
         "ksdump: main2.dat: cut: the file ends 1 byte into record 153391689 of 7 bytes; holds 153391689 dates, 16 "
         "expected\n"},
    };
    for (const Sized &sized : table) {
        SCOPED_TRACE(std::string(sized.name) + " of " + std::to_string(sized.bytes) + " bytes");
        const Door door(DoorKind::sample);
        // Cuts the file or lengthens it with zero bytes; the records that were there and still fit
        // keep their contents.
        std::filesystem::resize_file(door.dir.file(sized.name), sized.bytes);
        const auto glance = door.dump();
        EXPECT_EQ(glance.status, 1);
        EXPECT_EQ(withoutFolder(glance.out, door.dir.path()), sized.out);
        EXPECT_EQ(glance.err, sized.err);
    }
}

// A base of more than 2 GiB (sparse: it takes no room in /tmp) is shown
// record by record in both forms within 100 MB of address space, as it
// streams: nothing of it is gathered.
TEST(KsdumpStreams, ABaseOfTwoGigabytesUnderAMemoryLimit)
{
    if (e2e::addressSanitized)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    const e2e::TempDir dir;
    // 1760232 * 1220 = 2147483040 is still below 2^31 = 2147483648, and one record more makes
    // 2147484260. A size or offset held in 32 signed bits would overflow on this file.
    constexpr std::int64_t records = 1760233; // the first count past 2^31 bytes
    {
        // resize_file needs a file that exists, so one byte is written first; the temporary stream
        // closes at the end of the statement, before the size is set.
        std::ofstream(dir.file("msga.dat"), std::ios::binary).put('\0');
        std::filesystem::resize_file(dir.file("msga.dat"), records * 1220);
    }
    ASSERT_GT(std::filesystem::file_size(dir.file("msga.dat")), std::uintmax_t{1} << 31);
    for (const std::string &option : {std::string(), std::string("--json")}) {
        SCOPED_TRACE(option.empty() ? "text" : option);
        e2e::RunOptions options;
        options.fakeTime.clear();
        // A pipeline gives the status of tail, so ksdump's own is echoed to standard error inside
        // the braces. tail keeps the last 700 bytes, which spares the test from holding the whole
        // dump and still has room for the last record's heading. The limit counts in units of 1024
        // bytes and is inherited by ksdump.
        options.arguments = {"-c", "ulimit -v 100000 && { '" + std::string(KSDUMP_PATH) + "' " + option +
                                       " msga.dat; echo \"status $?\" >&2; } | tail -c 700"};
        const auto result = e2e::runIn(dir.path(), "/bin/sh", options);
        // An exact match: ksdump ended with 0 and wrote nothing of its own to standard error.
        EXPECT_EQ(result.err, "status 0\n");
        if (option.empty()) {
            EXPECT_TRUE(hasLineWith(result.out, "record " + std::to_string(records - 1))) << result.out;
            // There is no main.dat here to tell the layout, and the previous one has no such line,
            // so this also shows that the base was taken as 2.0.
            EXPECT_TRUE(hasLineWith(result.out, "  to: \"\"")) << result.out;
        } else {
            EXPECT_NE(result.out.find("{\"record\":" + std::to_string(records - 1) + ","), std::string::npos)
                << result.out;
            // The expected ending is 23 characters long. It proves that the document was closed
            // properly after the last record, since the tail alone cannot be parsed as JSON.
            EXPECT_EQ(result.out.substr(result.out.size() - 23), "], \"problem\": null}\n]}\n") << result.out;
        }
    }
}

} // namespace
