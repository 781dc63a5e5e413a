// Doors of any size, written field by field into large blocks: a door of
// 312 MB takes about as long as the disk needs for it.
#include "tools/layout/generated_door.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/area_names.h"
#include "common/record_layouts.h"
#include "common/records.h"
#include "platform/letter_case.h"
#include "tools/layout/door_layout.h"

namespace door_layout {

namespace {

using common::putInt16;
using common::putText;
using common::putWord;

// One mebibyte, the size at which collected records are written out.
constexpr std::size_t blockBytes = std::size_t{1} << 20;

// Indexed by area number less one, as is the table of area names below.
constexpr std::array<const char *, 16> ownerNames = {
    "Night Owl",  "Pixel Pete", "Green Thumb",    "The Sysop",  "Page Turner", "Star Gazer",
    "Ham Radio",  "Chess Fan",  "Bargain Hunter", "Quiet One",  "Modem Man",   "Retro Rita",
    "Bit Bucket", "Data Diver", "Fido Friend",    "Byte Baker",
};
constexpr std::array<const char *, 16> areaNames = {
    "Chat Corner", "Retro Gaming", "Garden Path",  "Sysop Lounge", "Book Nook",  "Night Sky",
    "Radio Shack", "Chess Club",   "Swap Meet",    "Poetry Nook",  "Modem Talk", "Old Movies",
    "Code Corner", "Deep Waters",  "Netmail Help", "The Kitchen",
};

// Days of 1996 counted from 1 January, as the day count sees them: no
// 29 February.
constexpr std::array<int, 12> monthLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Counted from 0 for 1 January: January takes 0 to 30, so 1 February is 31. In the same way 1
// March is 59 and 4 March is 62.
constexpr int dayOf0201 = 31;
constexpr int dayOf0304 = 31 + 28 + 3;

// Takes off whole months while the index reaches past them. Index 62 loses 31 and then 28, which
// leaves 3 in month 3: 4 March. The result counts from 1, the index from 0.
void monthAndDay(int dayIndex, int &month, int &day)
{
    month = 1;
    while (month < 12 && dayIndex >= monthLengths[static_cast<std::size_t>(month - 1)]) {
        dayIndex -= monthLengths[static_cast<std::size_t>(month - 1)];
        ++month;
    }
    day = dayIndex + 1;
}

// A file written in blocks of whole records.
class BlockFile {
public:
    BlockFile(const std::string &directory, const std::string &name) : path_(directory + "/" + name)
    {
        file_ = std::fopen(path_.c_str(), "wb");
        if (file_ == nullptr)
            throw std::runtime_error("cannot create " + path_);
        // Room for a full block and one more message record, so the string does not have to move
        // while it fills.
        block_.reserve(blockBytes + common::messageLayout.size);
    }
    // Reached with an open file only when close was not called or did not get as far as closing,
    // as after an exception. Records still in the block are not written then, so a writer must
    // call close itself.
    ~BlockFile()
    {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    BlockFile(const BlockFile &) = delete;
    BlockFile &operator=(const BlockFile &) = delete;

    // The next record's bytes, zeroed.
    char *next(std::size_t size)
    {
        // A record that no longer fits sends the block out first, so each write ends at a record's
        // end. The pointer returned is good only until the next call of next, append or close,
        // since any of them may empty or grow the block.
        if (block_.size() + size > blockBytes)
            writeBlock();
        block_.resize(block_.size() + size, '\0');
        return block_.data() + block_.size() - size;
    }
    void append(std::string_view bytes) { std::memcpy(next(bytes.size()), bytes.data(), bytes.size()); }

    void close()
    {
        // The result of fclose counts because buffered bytes may fail to reach the disk only
        // there. `file_` is cleared before the throw, so the destructor does not close the file a
        // second time.
        writeBlock();
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!closed)
            throw std::runtime_error("cannot write " + path_);
    }

private:
    void writeBlock()
    {
        if (!block_.empty() && std::fwrite(block_.data(), 1, block_.size(), file_) != block_.size())
            throw std::runtime_error("cannot write " + path_);
        block_.clear();
    }

    std::string path_;
    std::FILE *file_ = nullptr;
    std::string block_;
};

// Empty `bytes` still create the file, with length 0; the busy flags are made that way.
void writeWhole(const std::string &directory, const std::string &name, std::string_view bytes)
{
    BlockFile file(directory, name);
    file.append(bytes);
    file.close();
}

// Why an area is to be freed, and so which date is made old: `idle` its last message, `ownerAway`
// its owner's last call, `aged` its creation. A `kept` area has none of the three old.
enum class Verdict { kept, idle, ownerAway, aged };

// Decides once what every file must say, so that the dates in the user, message and area files
// agree. It holds a reference to the door, which must therefore outlive it.
struct Plan {
    const GeneratedDoor &door;
    int areas;
    std::array<Verdict, common::areaCount> verdicts{};

    explicit Plan(const GeneratedDoor &d)
        : door(d), areas(d.layout == common::Layout::current ? common::areaCount : common::previousAreaCount)
    {
        verdicts.fill(Verdict::kept);
        std::vector<int> inactive = door.inactive;
        // Sorted and without repeats, so the order typed does not matter. The areas then take
        // turns: 1, 3 and 6 become idle, ownerAway and idle. An owner without a late record cannot
        // be shown as away, so such an area becomes idle instead.
        std::sort(inactive.begin(), inactive.end());
        inactive.erase(std::unique(inactive.begin(), inactive.end()), inactive.end());
        for (std::size_t p = 0; p < inactive.size(); ++p) {
            const int area = inactive[p];
            verdicts[static_cast<std::size_t>(area - 1)] =
                p % 2 == 1 && ownerLastRecord(area) >= 0 ? Verdict::ownerAway : Verdict::idle;
        }
        // Area numbers index the array unchecked here and above; generatedDoorProblem must have
        // passed the door first. It also refuses an area on both lists, so no verdict is
        // overwritten.
        for (int area : door.aged)
            verdicts[static_cast<std::size_t>(area - 1)] = Verdict::aged;
    }

    Verdict verdict(int area) const { return verdicts[static_cast<std::size_t>(area - 1)]; }

    std::string owner(int area) const
    {
        // Callers' handles use their record index, which is below 32767, so numbers from 40001 up
        // keep owners and callers apart.
        if (door.handles)
            return handle(40000 + area);
        return ownerNames[static_cast<std::size_t>(area - 1)];
    }
    // The display name of the caller of record `index`.
    std::string caller(int index) const { return door.handles ? handle(index) : numbered("Caller %05d", index); }

    static std::string numbered(const char *form, int n)
    {
        char text[32];
        std::snprintf(text, sizeof text, form, n);
        return text;
    }
    static std::string handle(int n) { return numbered("User %05d", n); }

    // The owner's deciding record, near the end of user.dat; -1 when there
    // is no room for it.
    int ownerLastRecord(int area) const
    {
        // The last `areas` records belong to the owners, in area order. With 100 users and 16
        // areas, area 1 has record 84 and area 16 record 99. With 10 users area 1 would get -6, so
        // it has none, while area 7 gets record 0.
        const int index = door.users - areas + (area - 1);
        return index >= 0 ? index : -1;
    }
    // The early record, when there is room for both.
    int ownerEarlyRecord(int area) const { return area - 1 < door.users - areas ? area - 1 : -1; }

    // The area whose owner record `index` is, and whether it is the late one.
    int ownerAt(int index, bool &late) const
    {
        // Early records lie below users - areas and late ones from there on, so an index matches
        // one area at most. With 20 users and 16 areas, records 0 to 3 are the early ones of areas
        // 1 to 4 and 4 to 19 the late ones. 0 means an ordinary caller, and `late` is then left as
        // it was.
        for (int area = 1; area <= areas; ++area) {
            if (index == ownerLastRecord(area)) {
                late = true;
                return area;
            }
            if (index == ownerEarlyRecord(area)) {
                late = false;
                return area;
            }
        }
        return 0;
    }

    // Dates are month, day, year: 2 January against 10 January 1996.
    const char *created(int area) const { return verdict(area) == Verdict::aged ? "010296" : "011096"; }
    int lastMessageDay(int area) const { return verdict(area) == Verdict::idle ? dayOf0201 : dayOf0304; }
    // The later record decides; the early one says the opposite where it can.
    const char *ownerCall(int area, bool late) const
    {
        // An absent owner has a call of 4 March in the early record and 20 January in the late
        // one; for the others the late record has the recent call. A program that stops at the
        // first match thus reads the wrong date.
        if (verdict(area) == Verdict::ownerAway)
            return late ? "012096" : "030496";
        return late ? "030496" : "010596";
    }
};

// Writes one record per user. Both layouts go through the same code, with `fields` giving the
// offsets; what differs between versions is the case of logins, the trailing blanks and the area
// words.
void writeUsers(const std::string &directory, const Plan &plan)
{
    const bool previous = plan.door.layout == common::Layout::previous;
    const common::UserLayout &fields = previous ? common::previousUserLayout : common::userLayout;
    BlockFile file(directory, "user.dat");
    char text[32];
    for (int i = 0; i < plan.door.users; ++i) {
        char *record = file.next(fields.size);
        bool late = false;
        const int area = plan.ownerAt(i, late);
        std::string lastCall;
        if (area > 0) {
            const std::string owner = plan.owner(area);
            // The previous version kept logins as typed; 2.0 holds them upper-cased.
            putText(record, fields.loginName, previous ? platform::lowered(owner) : platform::uppered(owner));
            // The previous version kept trailing blanks; the upgrade removes them.
            putText(record, fields.displayName, previous && area % 2 == 0 ? owner + "  " : owner);
            lastCall = plan.ownerCall(area, late);
        } else {
            const std::string name = plan.caller(i);
            const std::string login =
                plan.door.handles ? name : Plan::numbered(previous ? "caller%05d" : "CALLER%05d", i);
            putText(record, fields.loginName, previous ? platform::lowered(login) : platform::uppered(login));
            putText(record, fields.displayName, previous && i % 3 == 0 ? name + " " : name);
            // Records 49, 99, 149 and so on keep an empty last call.
            if (i % 50 != 49) {
                int month = 0;
                int day = 0;
                // The remainder runs from 0 to 62, so the calls spread over 1 January to 4 March.
                // Record 100 gives 37, which is 7 February: "020796".
                monthAndDay(i % (dayOf0304 + 1), month, day);
                std::snprintf(text, sizeof text, "%02d%02d96", month, day);
                lastCall = text;
            }
        }
        // The two words run in opposite directions, i up and 65535 - i down, so each record
        // carries its own pair of values.
        putWord(record, fields.extra1, static_cast<std::uint16_t>(i));
        putWord(record, fields.extra2, static_cast<std::uint16_t>(0xFFFF - i));
        putText(record, fields.lastCall, lastCall);
        // The words of areas 9 to 16 are 0, as the upgrade leaves them.
        for (std::size_t k = 0; k < fields.areaWords.count; ++k)
            putWord(record + fields.areaWords.at(k),
                    k < common::previousAreaCount ? static_cast<std::uint16_t>(i * (static_cast<int>(k) + 1)) : 0);
    }
    // Needed for the last block, which the destructor would drop.
    file.close();
}

// Gives fifteen characters with two blanks between date and time, such as "03/04/96  14:07".
std::string stampOf(int dayIndex, int hour, int minute)
{
    int month = 0;
    int day = 0;
    monthAndDay(dayIndex, month, day);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/96  %02d:%02d", month, day, hour, minute);
    return stamp;
}

// The date of the last message carries the area's verdict: 1 February for an idle area, 4 March
// for the others. The remaining messages lead up to that day.
void writeMessageBase(const std::string &directory, const Plan &plan, int area)
{
    const bool previous = plan.door.layout == common::Layout::previous;
    const common::MessageLayout &fields = previous ? common::previousMessageLayout : common::messageLayout;
    BlockFile file(directory, common::messageBaseName(area));
    const int messages = plan.door.messages;
    const int lastDay = plan.lastMessageDay(area);
    const std::string owner = plan.owner(area);
    const std::string name = areaNames[static_cast<std::size_t>(area - 1)];
    if (messages == 0) {
        // An empty base's placeholder: its stamp is the day the quiet began.
        char *record = file.next(fields.size);
        int month = 0;
        int day = 0;
        monthAndDay(lastDay, month, day);
        char date[24];
        std::snprintf(date, sizeof date, "%02d%02d96", month, day);
        putText(record, fields.stamp, date);
        // The number -1 sets the placeholder apart from real messages, which count from 1.
        putInt16(record, fields.number, -1);
        // `to` is optional in a layout; one without the field has no place for the text.
        if (fields.to)
            putText(record, *fields.to, "All");
    }
    char text[96];
    for (int j = 0; j < messages; ++j) {
        char *record = file.next(fields.size);
        // Spread from 1 January to the last day, in posting order.
        const int dayIndex = messages > 1 ? static_cast<int>(static_cast<long>(j) * lastDay / (messages - 1)) : lastDay;
        // With 101 messages up to day 62, j = 50 falls on day 50 * 62 / 100 = 31. The hour is 8 +
        // 50 % 14 = 16 and the minute 350 % 60 = 50, so the stamp is "02/01/96  16:50".
        const std::string stamp = stampOf(dayIndex, 8 + j % 14, (j * 7) % 60);
        std::string from = owner;
        // Messages 1, 4, 7 and so on come from the owner, the rest from callers picked in steps of
        // 37. Without users the owner writes them all, and the remainder by zero is avoided.
        if (j % 3 != 0 && plan.door.users > 0)
            from = plan.caller((j * 37) % plan.door.users);
        putText(record, fields.from, from);
        putText(record, fields.stamp, stamp);
        // Fits 16 signed bits because the number of messages is limited to 32767.
        putInt16(record, fields.number, static_cast<std::int16_t>(j + 1));
        std::snprintf(text, sizeof text, "@X0FMessage %d in %s", j + 1, name.c_str());
        // The lines not set here stay zero from `next`, which makes their length byte 0 and so
        // their text empty.
        putText(record, fields.lines.at(0), text);
        putText(record, fields.lines.at(1), "Posted " + stamp);
        putText(record, fields.lines.at(3), "@X07The quick brown fox jumps over the lazy dog, once more with feeling.");
        putText(record, fields.lines.at(4), "See you all at the next meeting.");
        putText(record, fields.lines.at(14), "-- " + from);
        if (fields.to)
            putText(record, *fields.to, "All");
    }
    file.close();
}

// main.dat and main2.dat are built side by side, one record per area in each, so the same position
// in both stands for the same area.
void writeAreaFiles(const std::string &directory, const Plan &plan)
{
    const bool previous = plan.door.layout == common::Layout::previous;
    const common::AreaLayout &fields = previous ? common::previousAreaLayout : common::areaLayout;
    std::string main;
    std::string created;
    for (int area = 1; area <= (previous ? plan.areas : common::areaCount); ++area) {
        std::string record(fields.size, '\0');
        if (area <= plan.areas) {
            putText(record.data(), fields.owner, plan.owner(area));
            putText(record.data(), fields.name, areaNames[static_cast<std::size_t>(area - 1)]);
            putInt16(record.data(), fields.msgCounter, static_cast<std::int16_t>(plan.door.messages));
        }
        main += record;
        created += common::AreaDateRecord{plan.created(area)}.encode();
    }
    writeWhole(directory, "main.dat", main);
    writeWhole(directory, "main2.dat", created);

    // The settings file has its own format in each version, but both get the same two limits.
    if (previous)
        writeWhole(directory, "maint.dat", previousSettings(generatedInactiveDays, generatedMaxDays));
    else
        writeWhole(directory, "maint.dat", common::MaintSettings{{}, generatedInactiveDays, generatedMaxDays}.encode());
}

} // namespace

// Returns the first problem as a message, or an empty string when the door can be written. The
// range of the areas is checked before the overlap of the lists, so areaLetter there gets only
// numbers that passed.
std::string generatedDoorProblem(const GeneratedDoor &door)
{
    const bool previous = door.layout == common::Layout::previous;
    const int areas = previous ? common::previousAreaCount : common::areaCount;
    if (door.users < 0 || door.users > maxGeneratedCount)
        return "--users must lie in 0 to 32767";
    if (door.messages < 0 || door.messages > maxGeneratedCount)
        return "--messages must lie in 0 to 32767";
    // The creation date is the only mark of an aged area, so with main2.dat gone after the upgrade
    // nothing would be left to test.
    if (previous && !door.aged.empty())
        return "--aged needs the 2.0 layout: the upgrade deletes main2.dat, so no area is old after it";
    for (const std::vector<int> *list : {&door.inactive, &door.aged})
        for (int area : *list)
            if (area < 1 || area > areas)
                return std::string("areas lie in a to ") + common::areaLetter(areas);
    for (int area : door.aged)
        if (std::find(door.inactive.begin(), door.inactive.end(), area) != door.inactive.end())
            return std::string("area ") + common::areaLetter(area) + " cannot be both inactive and aged";
    return {};
}

// Checks the door again, since a caller may have filled it without readGenerateArguments and Plan
// relies on the ranges. Existing files of the same names are replaced; if a write throws, those
// already made stay.
void writeGeneratedDoor(const std::string &directory, const GeneratedDoor &door)
{
    const std::string problem = generatedDoorProblem(door);
    if (!problem.empty())
        throw std::invalid_argument(problem);
    std::filesystem::create_directories(directory);
    const Plan plan(door);
    writeAreaFiles(directory, plan);
    writeUsers(directory, plan);
    for (int area = 1; area <= plan.areas; ++area) {
        writeMessageBase(directory, plan, area);
        writeWhole(directory, common::privateFileName(area), "private notes of area " + std::to_string(area) + "\r\n");
    }
    // Busy flags a crashed node may have left behind.
    if (door.layout == common::Layout::current)
        for (const char *flag : {"node.1", "node.2", "node.17", "c.bsy", "main.bsy", "user.bsy"})
            writeWhole(directory, flag, "");
}

namespace {

// "a,b": area letters, or empty when one does not read.
bool readAreaList(const std::string &list, std::vector<int> &areas)
{
    std::size_t start = 0;
    // `<=` lets an empty last item be seen: "a," leaves start at 2, the size, and the item "" is
    // refused. For "a,c" start goes from 0 to 2 to 4 and the loop ends. An empty list is refused
    // in the same way.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        // Letters a to p are areas 1 to 16. Whether the layout has that many is left to
        // generatedDoorProblem, as --layout may come later.
        if (item.size() != 1 || item[0] < 'a' || item[0] > 'p')
            return false;
        areas.push_back(item[0] - 'a' + 1);
        start = comma + 1;
    }
    return true;
}

bool readCount(const std::string &text, int &count)
{
    // Digits only, so signs and blanks are refused, and at most five of them, so stoi cannot
    // overflow. A value such as 99999 passes here and is refused by the range check.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    count = std::stoi(text);
    return true;
}

} // namespace

// Returns an empty string on success, otherwise the message to show. Both results are reset first,
// but after a message they may be partly filled and should not be used.
std::string readGenerateArguments(const std::vector<std::string> &arguments, GeneratedDoor &door,
                                  std::string &directory)
{
    door = GeneratedDoor{};
    directory.clear();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &option = arguments[i];
        // Anything that does not begin with "--" is taken as the directory, and a second one is an
        // error.
        if (option.rfind("--", 0) != 0) {
            if (!directory.empty())
                return "one directory only";
            directory = option;
            continue;
        }
        if (option == "--handles") {
            door.handles = true;
            continue;
        }
        if (i + 1 >= arguments.size())
            return option + " needs a value";
        // The next argument is used up as the value whatever it looks like: "--users --handles"
        // ends with "--users takes a number".
        const std::string &value = arguments[++i];
        if (option == "--layout") {
            if (value == "2.0")
                door.layout = common::Layout::current;
            else if (value == "previous")
                door.layout = common::Layout::previous;
            else
                return "--layout is 2.0 or previous";
        } else if (option == "--users" || option == "--messages") {
            // The conditional gives a reference to the chosen field, so readCount writes straight
            // into the door. The area lists below work the same way, and a repeated option adds to
            // its list.
            if (!readCount(value, option == "--users" ? door.users : door.messages))
                return option + " takes a number";
        } else if (option == "--inactive" || option == "--aged") {
            if (!readAreaList(value, option == "--inactive" ? door.inactive : door.aged))
                return option + " takes area letters separated by commas, e.g. a,c";
        } else {
            return "unknown option " + option;
        }
    }
    if (directory.empty())
        return "no directory given";
    // Checked only after all options are read, because they may come in any order: --aged can
    // stand before the --layout that rules it out.
    return generatedDoorProblem(door);
}

} // namespace door_layout
