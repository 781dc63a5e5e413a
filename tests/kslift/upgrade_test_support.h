#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "common/previous_records.h"
#include "common/program_end.h"
#include "common/record_io.h"
#include "kslift/record_conversion.h"
#include "kslift/upgrade_run.h"
#include "platform/letter_case.h"
#include "tests/doubles/test_host.h"

namespace upgrade_test {

// KSLIFT20 from its start to its end, in-process; gives the exit status.
// The reason of a status 1 is in t.console.errors.
inline int runUpgrade(testing_doubles::TestHost &t)
{
    kslift::UpgradeRun run(t.host);
    common::ProgramMessages messages{"KSLIFT20", {}};
    return common::runProgram(t.host, messages, [&] { run.run(messages); });
}

// What the upgrade makes of a previous record, as its rules state it: the
// login name upper-cased (the ASCII letters only), the display name without
// its trailing blanks (a name of blanks keeps one), the words of areas 9 to
// 16 zero; an area's name cut to 32 characters; every message to "All".
inline common::UserRecord expectedUser(const common::UserRecordV1 &old)
{
    common::UserRecord user = old.record;
    user.loginName = platform::uppered(old.record.loginName.view());
    std::string_view display = old.record.displayName.view();
    while (display.size() > 1 && display.back() == ' ')
        display.remove_suffix(1);
    user.displayName = display;
    std::fill(user.areaWords.begin() + 8, user.areaWords.end(), 0);
    return user;
}

inline common::AreaRecord expectedArea(const common::AreaRecordV1 &old)
{
    return {old.owner.str(), old.name.view().substr(0, 32), old.msgCounter};
}

inline common::MessageRecord expectedMessage(const common::MessageRecordV1 &old)
{
    common::MessageRecord message = old.record;
    message.to = "All";
    return message;
}

// One record's bytes through the upgrade's byte conversion; every byte of
// the result is written by it.
inline std::string convertedRecord(const kslift::RecordConversion &conversion, std::string_view old)
{
    std::string out(conversion.currentSize, '\x55');
    conversion.convert(old.data(), out.data());
    return out;
}

// What the conversion of a whole previous-layout file gives: one converted
// record per whole record, the partial one at the end dropped.
template <typename Old, typename Expect> std::string convertedFile(const std::string &bytes, Expect expect)
{
    std::string out;
    for (std::size_t at = 0; at + Old::size <= bytes.size(); at += Old::size)
        out += expect(Old::decode(std::string_view(bytes).substr(at, Old::size))).encode();
    return out;
}

inline std::string convertedUsers(const std::string &bytes)
{
    return convertedFile<common::UserRecordV1>(bytes, expectedUser);
}

inline std::string convertedMessages(const std::string &bytes)
{
    return convertedFile<common::MessageRecordV1>(bytes, expectedMessage);
}

inline std::string convertedAreas(const std::string &bytes)
{
    std::string out = convertedFile<common::AreaRecordV1>(bytes.substr(0, 8 * 70), expectedArea);
    for (int n = 9; n <= 16; ++n)
        out += common::AreaRecord{common::vacantMark, common::vacantMark, 0}.encode();
    return out;
}

} // namespace upgrade_test
