#pragma once

#include <string>

#include "common/program_end.h"
#include "common/record_io.h"
#include "kslift/record_conversion.h"
#include "kslift/upgrade_run.h"
#include "tests/doubles/test_host.h"

namespace upgrade_test {

// KSLIFT20 from its start to its end, in-process; gives the exit status.
inline int runUpgrade(testing_doubles::TestHost &t)
{
    kslift::UpgradeRun run(t.host);
    return common::runProgram(t.host, [&] { run.run(); });
}

// What the conversion of a whole previous-layout file gives: one converted
// record per whole record, the partial one at the end dropped.
template <typename Old, typename Convert> std::string convertedFile(const std::string &bytes, Convert convert)
{
    std::string out;
    for (std::size_t at = 0; at + Old::size <= bytes.size(); at += Old::size)
        out += convert(Old::decode(std::string_view(bytes).substr(at, Old::size))).encode();
    return out;
}

inline std::string convertedUsers(const std::string &bytes)
{
    return convertedFile<common::UserRecordV1>(bytes, kslift::convertUserRecord);
}

inline std::string convertedMessages(const std::string &bytes)
{
    return convertedFile<common::MessageRecordV1>(bytes, kslift::convertMessageRecord);
}

inline std::string convertedAreas(const std::string &bytes)
{
    std::string out = convertedFile<common::AreaRecordV1>(bytes.substr(0, 8 * 70), kslift::convertAreaRecord);
    for (int n = 9; n <= 16; ++n)
        out += common::AreaRecord{common::vacantMark, common::vacantMark, 0}.encode();
    return out;
}

} // namespace upgrade_test
