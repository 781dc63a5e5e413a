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

namespace door_layout {

namespace {

constexpr std::size_t userSize = 105;
constexpr std::size_t previousUserSize = 89;
constexpr std::size_t messageSize = 1220;
constexpr std::size_t previousMessageSize = 1189;
constexpr std::size_t blockBytes = std::size_t{1} << 20;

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
constexpr int dayOf0201 = 31;
constexpr int dayOf0304 = 31 + 28 + 3;

void monthAndDay(int dayIndex, int &month, int &day)
{
    month = 1;
    while (month < 12 && dayIndex >= monthLengths[static_cast<std::size_t>(month - 1)]) {
        dayIndex -= monthLengths[static_cast<std::size_t>(month - 1)];
        ++month;
    }
    day = dayIndex + 1;
}

void putText(char *record, std::size_t offset, std::string_view text, std::size_t capacity)
{
    const std::size_t length = std::min(text.size(), capacity);
    record[offset] = static_cast<char>(length);
    std::memcpy(record + offset + 1, text.data(), length);
    std::memset(record + offset + 1 + length, 0, capacity - length);
}

void putWord(char *record, std::size_t offset, int value)
{
    record[offset] = static_cast<char>(value & 0xFF);
    record[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A file written in blocks of whole records.
class BlockFile {
public:
    BlockFile(const std::string &directory, const std::string &name) : path_(directory + "/" + name)
    {
        file_ = std::fopen(path_.c_str(), "wb");
        if (file_ == nullptr)
            throw std::runtime_error("cannot create " + path_);
        block_.reserve(blockBytes + messageSize);
    }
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
        if (block_.size() + size > blockBytes)
            writeBlock();
        block_.resize(block_.size() + size, '\0');
        return block_.data() + block_.size() - size;
    }
    void append(std::string_view bytes) { std::memcpy(next(bytes.size()), bytes.data(), bytes.size()); }

    void close()
    {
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

void writeWhole(const std::string &directory, const std::string &name, std::string_view bytes)
{
    BlockFile file(directory, name);
    file.append(bytes);
    file.close();
}

enum class Verdict { kept, idle, ownerAway, aged };

struct Plan {
    const GeneratedDoor &door;
    int areas;
    std::array<Verdict, 16> verdicts{};

    explicit Plan(const GeneratedDoor &d)
        : door(d), areas(d.layout == GeneratedDoor::Layout::current ? common::areaCount : 8)
    {
        verdicts.fill(Verdict::kept);
        std::vector<int> inactive = door.inactive;
        std::sort(inactive.begin(), inactive.end());
        inactive.erase(std::unique(inactive.begin(), inactive.end()), inactive.end());
        for (std::size_t p = 0; p < inactive.size(); ++p) {
            const int area = inactive[p];
            verdicts[static_cast<std::size_t>(area - 1)] =
                p % 2 == 1 && ownerLastRecord(area) >= 0 ? Verdict::ownerAway : Verdict::idle;
        }
        for (int area : door.aged)
            verdicts[static_cast<std::size_t>(area - 1)] = Verdict::aged;
    }

    Verdict verdict(int area) const { return verdicts[static_cast<std::size_t>(area - 1)]; }

    // The owner's deciding record, near the end of user.dat; -1 when there
    // is no room for it.
    int ownerLastRecord(int area) const
    {
        const int index = door.users - areas + (area - 1);
        return index >= 0 ? index : -1;
    }
    // The early record, when there is room for both.
    int ownerEarlyRecord(int area) const { return area - 1 < door.users - areas ? area - 1 : -1; }

    // The area whose owner record `index` is, and whether it is the late one.
    int ownerAt(int index, bool &late) const
    {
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

    const char *created(int area) const { return verdict(area) == Verdict::aged ? "010296" : "011096"; }
    int lastMessageDay(int area) const { return verdict(area) == Verdict::idle ? dayOf0201 : dayOf0304; }
    // The later record decides; the early one says the opposite where it can.
    const char *ownerCall(int area, bool late) const
    {
        if (verdict(area) == Verdict::ownerAway)
            return late ? "012096" : "030496";
        return late ? "030496" : "010596";
    }
};

void writeUsers(const std::string &directory, const Plan &plan)
{
    const bool previous = plan.door.layout == GeneratedDoor::Layout::previous;
    BlockFile file(directory, "user.dat");
    char text[32];
    for (int i = 0; i < plan.door.users; ++i) {
        char *record = file.next(previous ? previousUserSize : userSize);
        bool late = false;
        const int area = plan.ownerAt(i, late);
        std::string lastCall;
        if (area > 0) {
            const std::string owner = ownerNames[static_cast<std::size_t>(area - 1)];
            std::string login = owner;
            for (char &c : login)
                c = previous && c >= 'A' && c <= 'Z'    ? static_cast<char>(c - 'A' + 'a')
                    : !previous && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A')
                                                        : c;
            putText(record, 0, login, 30);
            // The previous version kept trailing blanks; the upgrade removes them.
            putText(record, 31, previous && area % 2 == 0 ? owner + "  " : owner, 30);
            lastCall = plan.ownerCall(area, late);
        } else {
            std::snprintf(text, sizeof text, previous ? "caller%05d" : "CALLER%05d", i);
            putText(record, 0, text, 30);
            std::snprintf(text, sizeof text, previous && i % 3 == 0 ? "Caller %05d " : "Caller %05d", i);
            putText(record, 31, text, 30);
            if (i % 50 != 49) {
                int month = 0;
                int day = 0;
                monthAndDay(i % (dayOf0304 + 1), month, day);
                std::snprintf(text, sizeof text, "%02d%02d96", month, day);
                lastCall = text;
            }
        }
        putWord(record, 62, i);
        putWord(record, 64, 0xFFFF - i);
        putText(record, 66, lastCall, 6);
        const int words = previous ? 8 : 16;
        for (int k = 0; k < words; ++k)
            putWord(record, 73 + 2 * static_cast<std::size_t>(k), k < 8 ? (i * (k + 1)) & 0xFFFF : 0);
    }
    file.close();
}

std::string stampOf(int dayIndex, int hour, int minute)
{
    int month = 0;
    int day = 0;
    monthAndDay(dayIndex, month, day);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/96  %02d:%02d", month, day, hour, minute);
    return stamp;
}

void writeMessageBase(const std::string &directory, const Plan &plan, int area)
{
    const bool previous = plan.door.layout == GeneratedDoor::Layout::previous;
    const std::size_t size = previous ? previousMessageSize : messageSize;
    BlockFile file(directory, common::messageBaseName(area));
    const int messages = plan.door.messages;
    const int lastDay = plan.lastMessageDay(area);
    const std::string owner = ownerNames[static_cast<std::size_t>(area - 1)];
    const std::string name = areaNames[static_cast<std::size_t>(area - 1)];
    if (messages == 0) {
        // An empty base's placeholder: its stamp is the day the quiet began.
        char *record = file.next(size);
        int month = 0;
        int day = 0;
        monthAndDay(lastDay, month, day);
        char date[24];
        std::snprintf(date, sizeof date, "%02d%02d96", month, day);
        putText(record, 31, date, 15);
        putWord(record, 47, -1);
        if (!previous)
            putText(record, 1189, "All", 30);
    }
    char text[96];
    for (int j = 0; j < messages; ++j) {
        char *record = file.next(size);
        // Spread from 1 January to the last day, in posting order.
        const int dayIndex = messages > 1 ? static_cast<int>(static_cast<long>(j) * lastDay / (messages - 1)) : lastDay;
        const std::string stamp = stampOf(dayIndex, 8 + j % 14, (j * 7) % 60);
        std::string from = owner;
        if (j % 3 != 0 && plan.door.users > 0) {
            std::snprintf(text, sizeof text, "Caller %05d", (j * 37) % plan.door.users);
            from = text;
        }
        putText(record, 0, from, 30);
        putText(record, 31, stamp, 15);
        putWord(record, 47, j + 1);
        std::snprintf(text, sizeof text, "@X0FMessage %d in %s", j + 1, name.c_str());
        putText(record, 49, text, 75);
        putText(record, 49 + 76, "Posted " + stamp, 75);
        putText(record, 49 + 76 * 2, "", 75);
        putText(record, 49 + 76 * 3, "@X07The quick brown fox jumps over the lazy dog, once more with feeling.", 75);
        putText(record, 49 + 76 * 4, "See you all at the next meeting.", 75);
        putText(record, 49 + 76 * 14, "-- " + from, 75);
        if (!previous)
            putText(record, 1189, "All", 30);
    }
    file.close();
}

void writeAreaFiles(const std::string &directory, const Plan &plan)
{
    const bool previous = plan.door.layout == GeneratedDoor::Layout::previous;
    std::string main;
    std::string created;
    for (int area = 1; area <= (previous ? plan.areas : common::areaCount); ++area) {
        std::string record(previous ? 70 : 66, '\0');
        if (area <= plan.areas) {
            putText(record.data(), 0, ownerNames[static_cast<std::size_t>(area - 1)], 30);
            putText(record.data(), 31, areaNames[static_cast<std::size_t>(area - 1)], previous ? 36 : 32);
            putWord(record.data(), previous ? 68 : 64, plan.door.messages);
        }
        main += record;
        std::string date(7, '\0');
        putText(date.data(), 0, plan.created(area), 6);
        created += date;
    }
    writeWhole(directory, "main.dat", main);
    writeWhole(directory, "main2.dat", created);

    std::string settings(previous ? 12 : 20, '\0');
    putWord(settings.data(), previous ? 8 : 16, generatedInactiveDays);
    putWord(settings.data(), previous ? 10 : 18, generatedMaxDays);
    writeWhole(directory, "maint.dat", settings);
}

} // namespace

std::string generatedDoorProblem(const GeneratedDoor &door)
{
    const bool previous = door.layout == GeneratedDoor::Layout::previous;
    const int areas = previous ? 8 : common::areaCount;
    if (door.users < 0 || door.users > maxGeneratedCount)
        return "--users must lie in 0 to 32767";
    if (door.messages < 0 || door.messages > maxGeneratedCount)
        return "--messages must lie in 0 to 32767";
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
    if (door.layout == GeneratedDoor::Layout::current)
        for (const char *flag : {"node.1", "node.2", "node.17", "c.bsy", "main.bsy", "user.bsy"})
            writeWhole(directory, flag, "");
}

namespace {

// "a,b": area letters, or empty when one does not read.
bool readAreaList(const std::string &list, std::vector<int> &areas)
{
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        if (item.size() != 1 || item[0] < 'a' || item[0] > 'p')
            return false;
        areas.push_back(item[0] - 'a' + 1);
        start = comma + 1;
    }
    return true;
}

bool readCount(const std::string &text, int &count)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    count = std::stoi(text);
    return true;
}

} // namespace

std::string readGenerateArguments(const std::vector<std::string> &arguments, GeneratedDoor &door,
                                  std::string &directory)
{
    door = GeneratedDoor{};
    directory.clear();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &option = arguments[i];
        if (option.rfind("--", 0) != 0) {
            if (!directory.empty())
                return "one directory only";
            directory = option;
            continue;
        }
        if (i + 1 >= arguments.size())
            return option + " needs a value";
        const std::string &value = arguments[++i];
        if (option == "--layout") {
            if (value == "2.0")
                door.layout = GeneratedDoor::Layout::current;
            else if (value == "previous")
                door.layout = GeneratedDoor::Layout::previous;
            else
                return "--layout is 2.0 or previous";
        } else if (option == "--users" || option == "--messages") {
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
    return generatedDoorProblem(door);
}

} // namespace door_layout
