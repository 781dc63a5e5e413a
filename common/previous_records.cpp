#include "common/previous_records.h"

#include <string>

#include "common/byte_order.h"
#include "common/records.h"

namespace common {

UserRecordV1 UserRecordV1::decode(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    UserRecordV1 r;
    r.loginName = decltype(r.loginName)::decodeFrom(&in[0]);
    r.displayName = decltype(r.displayName)::decodeFrom(&in[31]);
    r.extra1 = getWord(&in[62]);
    r.extra2 = getWord(&in[64]);
    r.lastCall = decltype(r.lastCall)::decodeFrom(&in[66]);
    for (std::size_t i = 0; i < r.areaWords.size(); ++i)
        r.areaWords[i] = getWord(&in[73 + 2 * i]);
    return r;
}

bool UserRecordV1::lengthsFit(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    return decltype(loginName)::lengthFits(&in[0]) && decltype(displayName)::lengthFits(&in[31]) &&
           decltype(lastCall)::lengthFits(&in[66]);
}

AreaRecordV1 AreaRecordV1::decode(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    AreaRecordV1 r;
    r.owner = decltype(r.owner)::decodeFrom(&in[0]);
    r.name = decltype(r.name)::decodeFrom(&in[31]);
    r.msgCounter = getInt16(&in[68]);
    return r;
}

bool AreaRecordV1::lengthsFit(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    return decltype(owner)::lengthFits(&in[0]) && decltype(name)::lengthFits(&in[31]);
}

MessageRecordV1 MessageRecordV1::decode(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    MessageRecordV1 r;
    r.from = decltype(r.from)::decodeFrom(&in[0]);
    r.stamp = decltype(r.stamp)::decodeFrom(&in[31]);
    r.number = getInt16(&in[47]);
    for (std::size_t k = 0; k < r.lines.size(); ++k)
        r.lines[k] = CountedText<75>::decodeFrom(&in[49 + 76 * k]);
    return r;
}

bool MessageRecordV1::lengthsFit(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    if (!decltype(from)::lengthFits(&in[0]) || !decltype(stamp)::lengthFits(&in[31]))
        return false;
    for (std::size_t k = 0; k < lineCount; ++k)
        if (!CountedText<75>::lengthFits(&in[49 + 76 * k]))
            return false;
    return true;
}

} // namespace common
