#include "common/records.h"

#include "common/byte_order.h"

namespace common {

std::string fitted(std::string_view bytes, std::size_t size)
{
    std::string out(bytes.substr(0, std::min(bytes.size(), size)));
    out.resize(size, '\0');
    return out;
}

std::string AreaRecord::encode() const
{
    std::string out(size, '\0');
    owner.encodeTo(&out[0]);
    name.encodeTo(&out[31]);
    putInt16(&out[64], msgCounter);
    return out;
}

AreaRecord AreaRecord::decode(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    AreaRecord r;
    r.owner = decltype(r.owner)::decodeFrom(&in[0]);
    r.name = decltype(r.name)::decodeFrom(&in[31]);
    r.msgCounter = getInt16(&in[64]);
    return r;
}

std::string AreaDateRecord::encode() const
{
    std::string out(size, '\0');
    created.encodeTo(&out[0]);
    return out;
}

AreaDateRecord AreaDateRecord::decode(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    AreaDateRecord r;
    r.created = decltype(r.created)::decodeFrom(&in[0]);
    return r;
}

std::string MaintSettings::encode() const
{
    std::string out(size, '\0');
    for (std::size_t i = 0; i < exempt.size(); ++i)
        out[i] = exempt[i] != 0 ? 1 : 0;
    putInt16(&out[16], inactiveDays);
    putInt16(&out[18], maxDays);
    return out;
}

MaintSettings MaintSettings::decode(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    MaintSettings r;
    for (std::size_t i = 0; i < r.exempt.size(); ++i)
        r.exempt[i] = static_cast<std::uint8_t>(in[i]);
    r.inactiveDays = getInt16(&in[16]);
    r.maxDays = getInt16(&in[18]);
    return r;
}

std::string UserRecord::encode() const
{
    std::string out(size, '\0');
    loginName.encodeTo(&out[0]);
    displayName.encodeTo(&out[31]);
    putWord(&out[62], extra1);
    putWord(&out[64], extra2);
    lastCall.encodeTo(&out[66]);
    for (std::size_t i = 0; i < areaWords.size(); ++i)
        putWord(&out[73 + 2 * i], areaWords[i]);
    return out;
}

UserRecord UserRecord::decode(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    UserRecord r;
    r.loginName = decltype(r.loginName)::decodeFrom(&in[0]);
    r.displayName = decltype(r.displayName)::decodeFrom(&in[31]);
    r.extra1 = getWord(&in[62]);
    r.extra2 = getWord(&in[64]);
    r.lastCall = decltype(r.lastCall)::decodeFrom(&in[66]);
    for (std::size_t i = 0; i < r.areaWords.size(); ++i)
        r.areaWords[i] = getWord(&in[73 + 2 * i]);
    return r;
}

bool UserRecord::lengthsFit(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    return decltype(loginName)::lengthFits(&in[0]) && decltype(displayName)::lengthFits(&in[31]) &&
           decltype(lastCall)::lengthFits(&in[66]);
}

std::string MessageRecord::encode() const
{
    std::string out(size, '\0');
    from.encodeTo(&out[0]);
    stamp.encodeTo(&out[31]);
    putInt16(&out[47], number);
    for (std::size_t k = 0; k < lines.size(); ++k)
        lines[k].encodeTo(&out[49 + 76 * k]);
    to.encodeTo(&out[1189]);
    return out;
}

MessageRecord MessageRecord::decode(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    MessageRecord r;
    r.from = decltype(r.from)::decodeFrom(&in[0]);
    r.stamp = decltype(r.stamp)::decodeFrom(&in[31]);
    r.number = getInt16(&in[47]);
    for (std::size_t k = 0; k < r.lines.size(); ++k)
        r.lines[k] = CountedText<75>::decodeFrom(&in[49 + 76 * k]);
    r.to = decltype(r.to)::decodeFrom(&in[1189]);
    return r;
}

bool MessageRecord::lengthsFit(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    if (!decltype(from)::lengthFits(&in[0]) || !decltype(stamp)::lengthFits(&in[31]) ||
        !decltype(to)::lengthFits(&in[1189]))
        return false;
    for (std::size_t k = 0; k < lineCount; ++k)
        if (!CountedText<75>::lengthFits(&in[49 + 76 * k]))
            return false;
    return true;
}

} // namespace common
