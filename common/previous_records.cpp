/*
 * Decodes the older layouts: user and message bytes are fitted to their former size and handed to
 * the 2.0 decoders, while an area is read field by field at its own places.
 */
#include "common/previous_records.h"

#include <string>

namespace common {

UserRecordV1 UserRecordV1::decode(std::string_view bytes)
{
    return {UserRecord::decode(fitted(bytes, size))};
}

AreaRecordV1 AreaRecordV1::decode(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    AreaRecordV1 r;
    r.owner = textAt(in.data(), previousAreaLayout.owner);
    r.name = textAt(in.data(), previousAreaLayout.name);
    r.msgCounter = int16At(in.data(), previousAreaLayout.msgCounter);
    return r;
}

MessageRecordV1 MessageRecordV1::decode(std::string_view bytes)
{
    return {MessageRecord::decode(fitted(bytes, size))};
}

} // namespace common
