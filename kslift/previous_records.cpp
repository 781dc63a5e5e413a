/*
 * Decodes and checks single records of the old layouts, each input first brought to the old size.
 * Users and messages then go through the 2.0 record's own code, while areas, whose names were
 * longer, are read at offsets of their own.
 */
#include "kslift/previous_records.h"

#include <string>

#include "common/byte_order.h"

namespace kslift {

UserRecordV1 UserRecordV1::decode(std::string_view bytes)
{
    return {common::UserRecord::decode(common::fitted(bytes, size))};
}

bool UserRecordV1::lengthsFit(std::string_view bytes)
{
    return common::UserRecord::lengthsFit(common::fitted(bytes, size));
}

AreaRecordV1 AreaRecordV1::decode(std::string_view bytes)
{
    const std::string in = common::fitted(bytes, size);
    AreaRecordV1 r;
    r.owner = decltype(r.owner)::decodeFrom(&in[0]);
    // The owner's length byte and 30 characters end at 31; the name's 1 + 36 bytes put the counter
    // at 68.
    r.name = decltype(r.name)::decodeFrom(&in[31]);
    r.msgCounter = common::getInt16(&in[68]);
    return r;
}

bool AreaRecordV1::lengthsFit(std::string_view bytes)
{
    const std::string in = common::fitted(bytes, size);
    return decltype(owner)::lengthFits(&in[0]) && decltype(name)::lengthFits(&in[31]);
}

MessageRecordV1 MessageRecordV1::decode(std::string_view bytes)
{
    return {common::MessageRecord::decode(common::fitted(bytes, size))};
}

bool MessageRecordV1::lengthsFit(std::string_view bytes)
{
    return common::MessageRecord::lengthsFit(common::fitted(bytes, size));
}

} // namespace kslift
