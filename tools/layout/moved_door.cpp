// A door's dates moved by a number of days of the door's own calendar (no
// leap day), with two-digit years from 1994 to 2093: every interval the
// night counts stays as it was, so the sample door's verdicts hold on any
// night of those years.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "common/area_names.h"
#include "common/records.h"
#include "tools/layout/door_layout.h"

namespace door_layout {

namespace {

constexpr int daysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int dayNumber(int year, int month, int day)
{
    return (year - 1994) * 365 + daysBeforeMonth[month - 1] + (month == 2 && day == 29 ? 28 : day) - 1;
}

// MMDDYY moved by `days`; anything that is no such date stays as it is.
std::string movedDate(const std::string &date, int days)
{
    int month = 0, day = 0, yy = 0;
    if (date.size() != 6 || std::sscanf(date.c_str(), "%2d%2d%2d", &month, &day, &yy) != 3 || month < 1 || month > 12 ||
        day < 1 || day > daysInMonth[month - 1])
        return date;
    int number = dayNumber(yy >= 94 ? 1900 + yy : 2000 + yy, month, day) + days;
    if (number < 0 || number >= 100 * 365)
        throw std::runtime_error("a date of the door would leave 1994 to 2093");
    const int year = 1994 + number / 365;
    number %= 365;
    month = 1;
    while (month < 12 && daysBeforeMonth[month] <= number)
        ++month;
    const auto pair = [](int value) {
        return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    };
    return pair(month) + pair(number - daysBeforeMonth[month - 1] + 1) + pair(year % 100);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

// Each record of the file through `move`.
template <typename Record, typename Move> void moveRecords(const std::string &path, Move move)
{
    const std::string bytes = readFile(path);
    std::string moved;
    for (std::size_t at = 0; at + Record::size <= bytes.size(); at += Record::size) {
        Record record = Record::decode(std::string_view(bytes).substr(at, Record::size));
        move(record);
        moved += record.encode();
    }
    writeFile(path, moved);
}

} // namespace

int daysFromSampleNight(int year, int month, int day)
{
    if (year < 1994 || year > 2093 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth[month - 1] + (month == 2 ? 1 : 0))
        throw std::runtime_error("the night must be a day of 1994 to 2093");
    return dayNumber(year, month, day) - dayNumber(1996, 3, 5);
}

void moveDoorDates(const std::string &directory, int days)
{
    moveRecords<common::AreaDateRecord>(directory + "/main2.dat", [&](common::AreaDateRecord &record) {
        record.created = movedDate(record.created.str(), days);
    });
    moveRecords<common::UserRecord>(directory + "/user.dat", [&](common::UserRecord &record) {
        record.lastCall = movedDate(record.lastCall.str(), days);
    });
    for (int area = 1; area <= common::areaCount; ++area) {
        const std::string path = directory + "/" + common::messageBaseName(area);
        if (!std::ifstream(path))
            continue;
        moveRecords<common::MessageRecord>(path, [&](common::MessageRecord &record) {
            const std::string stamp = record.stamp.str();
            // An empty base's placeholder holds a CompactDate; a message,
            // MM/DD/YY  HH:MM.
            if (stamp.size() >= 8 && stamp[2] == '/' && stamp[5] == '/') {
                const std::string date = movedDate(stamp.substr(0, 2) + stamp.substr(3, 2) + stamp.substr(6, 2), days);
                record.stamp = date.substr(0, 2) + "/" + date.substr(2, 2) + "/" + date.substr(4, 2) + stamp.substr(8);
            } else {
                record.stamp = movedDate(stamp.substr(0, 6), days) + (stamp.size() > 6 ? stamp.substr(6) : "");
            }
        });
    }
}

} // namespace door_layout
