#pragma once

// Files of the previous version, built byte by byte from the layout tables
// (not from the decoders under test), and a small door made of them.
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/doubles/memory_directory.h"
#include "tests/support/record_bytes.h"

namespace previous_files {

using test_support::putText;
using test_support::putWord;

struct User {
    std::string loginName;
    std::string displayName;
    int extra1 = 0;
    int extra2 = 0;
    std::string lastCall;
    std::array<int, 8> words{};
};

// 89 bytes.
inline std::string userRecord(const User &user)
{
    std::string bytes(89, '\0');
    putText(bytes, 0, user.loginName);
    putText(bytes, 31, user.displayName);
    putWord(bytes, 62, user.extra1);
    putWord(bytes, 64, user.extra2);
    putText(bytes, 66, user.lastCall);
    for (std::size_t i = 0; i < 8; ++i)
        putWord(bytes, 73 + 2 * i, user.words[i]);
    return bytes;
}

// 70 bytes.
inline std::string areaRecord(std::string_view owner, std::string_view name, int msgCounter)
{
    std::string bytes(70, '\0');
    putText(bytes, 0, owner);
    putText(bytes, 31, name);
    putWord(bytes, 68, msgCounter);
    return bytes;
}

// 1189 bytes; `number` also goes into the first line, so that every
// message of a test door is told apart.
inline std::string messageRecord(std::string_view from, std::string_view stamp, int number)
{
    std::string bytes(1189, '\0');
    putText(bytes, 0, from);
    putText(bytes, 31, stamp);
    putWord(bytes, 47, number);
    putText(bytes, 49, "Message " + std::to_string(number) + " @X0Fhello");
    putText(bytes, 49 + 76 * 14, "last line");
    return bytes;
}

inline std::string users(int count)
{
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += userRecord({"user" + std::to_string(i),
                             "User " + std::to_string(i) + "  ",
                             i,
                             1000 + i,
                             "030196",
                             {i, 2, 3, 4, 5, 6, 7, 8}});
    return bytes;
}

inline std::string areas()
{
    std::string bytes;
    for (int n = 1; n <= 8; ++n)
        bytes += areaRecord("User " + std::to_string(n), "Area " + std::to_string(n), 100 * n);
    return bytes;
}

// `count` messages numbered from `first`.
inline std::string messages(int count, int first = 1)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += messageRecord("User 1", "03/01/96  12:00", first + i);
    return bytes;
}

// A previous-version door: 3 users, 8 areas, msga.dat of 10 messages,
// msgb.dat of 5, and the two settings files.
inline void putDoor(testing_doubles::MemoryDirectory &files)
{
    files.put("user.dat", users(3));
    files.put("main.dat", areas());
    files.put("msga.dat", messages(10, 1));
    files.put("msgb.dat", messages(5, 101));
    files.put("maint.dat", std::string(20, '\0'));
    files.put("main2.dat", std::string(56, '6'));
}

// Every file with its contents.
// Compares file contents and reports where they part, not the bytes.
inline testing::AssertionResult sameBytes(const std::optional<std::string> &actual, const std::string &expected)
{
    if (!actual)
        return testing::AssertionFailure() << "the file is missing";
    if (*actual == expected)
        return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual->size() && at < expected.size() && (*actual)[at] == expected[at])
        ++at;
    return testing::AssertionFailure() << actual->size() << " bytes where " << expected.size()
                                       << " were expected; they differ from offset " << at;
}

inline testing::AssertionResult sameFiles(const std::map<std::string, std::string> &actual,
                                          const std::map<std::string, std::string> &expected)
{
    std::string differences;
    for (const auto &[name, bytes] : expected) {
        auto it = actual.find(name);
        if (it == actual.end())
            differences += " " + name + " missing;";
        else if (it->second != bytes)
            differences += " " + name + " differs (" + std::string(sameBytes(it->second, bytes).message()) + ");";
    }
    for (const auto &[name, bytes] : actual)
        if (!expected.count(name))
            differences += " " + name + " is there and was not expected;";
    if (differences.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << differences;
}

} // namespace previous_files
