#include "kslift/record_conversion.h"

#include "common/record_io.h"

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

template <typename Previous, auto convert> std::string convertBytes(std::string_view previous)
{
    return convert(Previous::decode(previous)).encode();
}

} // namespace

common::UserRecord convertUserRecord(const UserRecordV1 &old)
{
    common::UserRecord record = old.record;
    // Only the ASCII letters: the codes above 127 stay as they are.
    for (std::size_t i = 0; i < record.loginName.length(); ++i)
        if (record.loginName[i] >= 'a' && record.loginName[i] <= 'z')
            record.loginName[i] = static_cast<char>(record.loginName[i] - 'a' + 'A');
    removeTrailingBlanks(record.displayName);
    return record;
}

common::AreaRecord convertAreaRecord(const AreaRecordV1 &old)
{
    common::AreaRecord record;
    record.owner = old.owner;
    record.name = old.name.view(); // keeps the first 32 characters
    record.msgCounter = old.msgCounter;
    return record;
}

common::MessageRecord convertMessageRecord(const MessageRecordV1 &old)
{
    common::MessageRecord record = old.record;
    record.to = "All";
    return record;
}

const RecordConversion userConversion{UserRecordV1::size, convertBytes<UserRecordV1, convertUserRecord>};
const RecordConversion areaConversion{AreaRecordV1::size, convertBytes<AreaRecordV1, convertAreaRecord>};
const RecordConversion messageConversion{MessageRecordV1::size, convertBytes<MessageRecordV1, convertMessageRecord>};

bool convertRecords(platform::File &source, ReplacementFile &copy, std::int64_t count,
                    const RecordConversion &conversion, const std::function<void(std::int64_t)> &beforeRecord)
{
    std::string previous;
    for (std::int64_t index = 0; index < count; ++index) {
        if (beforeRecord)
            beforeRecord(index);
        if (!common::readRecord(source, index, conversion.previousSize, previous) ||
            !copy.write(index, conversion.convert(previous))) {
            copy.discard();
            return false;
        }
    }
    return true;
}

} // namespace kslift
