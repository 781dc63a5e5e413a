#include <string>

#include "common/record_io.h"
#include "kslift/layout_check.h"
#include "kslift/record_conversion.h"
#include "kslift/replacement_file.h"
#include "kslift/upgrade_run.h"

namespace kslift {

namespace {

// Blanks at the end go, but the first character always stays, so a name
// of blanks only keeps one and blanks inside the name are kept.
void removeTrailingBlanks(common::CountedText<30> &text)
{
    std::size_t length = text.length();
    while (length > 1 && text[length - 1] == ' ')
        --length;
    text.truncate(length);
}

} // namespace

common::UserRecord convertUserRecord(const common::UserRecordV1 &old)
{
    common::UserRecord record;
    record.loginName = old.loginName;
    record.displayName = old.displayName;
    record.extra1 = old.extra1;
    record.extra2 = old.extra2;
    record.lastCall = old.lastCall;
    for (std::size_t i = 0; i < old.areaWords.size(); ++i)
        record.areaWords[i] = old.areaWords[i];
    // Only the ASCII letters: the codes above 127 stay as they are.
    for (std::size_t i = 0; i < record.loginName.length(); ++i)
        if (record.loginName[i] >= 'a' && record.loginName[i] <= 'z')
            record.loginName[i] = static_cast<char>(record.loginName[i] - 'a' + 'A');
    removeTrailingBlanks(record.displayName);
    return record;
}

bool UpgradeRun::convertUsers(platform::File &userFile)
{
    if (userCount < 0)
        return false; // the size could not be taken: nothing is known to convert
    switch (userFileLayout(userFile)) {
    case Layout::unreadable:
        return false;
    case Layout::current:
        // Replaced by an earlier run that stopped before main.dat.
        showUserCounter(common::recordCount(userFile, common::UserRecord::size));
        return true;
    case Layout::previous:
        break;
    }

    platform::CriticalSection section(host.signals);
    ReplacementFile copy(host.files, "user.cpy", "user.dat");
    if (!copy.create())
        return false;
    for (std::int64_t r = 0; r < userCount; ++r) {
        showUserCounter(r + 1);
        common::UserRecordV1 old;
        if (!common::readRecordAs(userFile, r, old)) {
            copy.discard();
            return false;
        }
        if (!copy.write(r, convertUserRecord(old).encode()))
            return false;
    }
    userFile.close();
    return copy.commit();
}

} // namespace kslift
