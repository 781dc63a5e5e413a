/*
 * Turns the 2.0 records into their exact file bytes and back, with every place taken from the
 * layout tables. Each encode() fills a string of zero bytes field by field; each decode() first
 * brings its input to the record size through fitted(), so that the field readers stay inside the
 * buffer whatever length came in. A field added to a record has to be added to both halves, or it
 * is lost on the way through the file.
 */
#include "common/records.h"

namespace common {

std::string fitted(std::string_view bytes, std::size_t size)
{
    // The copy is cut first and padded second, so one call serves inputs that are too long, too
    // short or empty.
    std::string out(bytes.substr(0, std::min(bytes.size(), size)));
    out.resize(size, '\0');
    return out;
}

std::string AreaRecord::encode() const
{
    // Starting from zeros gives any byte the field writers leave alone a fixed value, so no stray
    // memory reaches the file.
    std::string out(size, '\0');
    putText(out.data(), areaLayout.owner, owner.view());
    putText(out.data(), areaLayout.name, name.view());
    putInt16(out.data(), areaLayout.msgCounter, msgCounter);
    return out;
}

AreaRecord AreaRecord::decode(std::string_view bytes)
{
    // A local copy, not a view: it has to live until the fields have been taken out of it.
    const std::string in = fitted(bytes, size);
    AreaRecord r;
    r.owner = textAt(in.data(), areaLayout.owner);
    r.name = textAt(in.data(), areaLayout.name);
    r.msgCounter = int16At(in.data(), areaLayout.msgCounter);
    return r;
}

std::string AreaDateRecord::encode() const
{
    std::string out(size, '\0');
    putText(out.data(), areaDateLayout.created, created.view());
    return out;
}

AreaDateRecord AreaDateRecord::decode(std::string_view bytes)
{
    const std::string in = fitted(bytes, size);
    AreaDateRecord r;
    r.created = textAt(in.data(), areaDateLayout.created);
    return r;
}

std::string MaintSettings::encode() const
{
    std::string out(size, '\0');
    // Any nonzero flag is written as 1. A flag decoded as 5 is therefore 1 after a round trip, and
    // the two records compare unequal.
    for (std::size_t i = 0; i < exempt.size(); ++i)
        out[settingsLayout.exempt.offset + i] = exempt[i] != 0 ? 1 : 0;
    putInt16(out.data(), settingsLayout.inactiveDays, inactiveDays);
    putInt16(out.data(), settingsLayout.maxDays, maxDays);
    return out;
}

MaintSettings MaintSettings::decode(std::string_view bytes)
{
    // Bytes missing from a short input read as zero, not as the member defaults: an empty input
    // gives inactiveDays 0, not 30.
    const std::string in = fitted(bytes, size);
    MaintSettings r;
    for (std::size_t i = 0; i < r.exempt.size(); ++i)
        r.exempt[i] = static_cast<std::uint8_t>(in[settingsLayout.exempt.offset + i]);
    r.inactiveDays = int16At(in.data(), settingsLayout.inactiveDays);
    r.maxDays = int16At(in.data(), settingsLayout.maxDays);
    return r;
}

std::string UserRecord::encode() const
{
    std::string out(size, '\0');
    putText(out.data(), userLayout.loginName, loginName.view());
    putText(out.data(), userLayout.displayName, displayName.view());
    putWord(out.data(), userLayout.extra1, extra1);
    putWord(out.data(), userLayout.extra2, extra2);
    putText(out.data(), userLayout.lastCall, lastCall.view());
    // Area 1 has its word at offset 73 and area 16 at 73 + 2 * 15 = 103, which ends the record at
    // 105.
    for (std::size_t i = 0; i < areaWords.size(); ++i)
        putWord(&out[userLayout.areaWords.at(i)], areaWords[i]);
    return out;
}

UserRecord UserRecord::decode(std::string_view bytes)
{
    // An 89-byte record of the previous layout is padded to 105 bytes, so the words of areas 9 to
    // 16 come out as 0.
    const std::string in = fitted(bytes, size);
    UserRecord r;
    r.loginName = textAt(in.data(), userLayout.loginName);
    r.displayName = textAt(in.data(), userLayout.displayName);
    r.extra1 = wordAt(in.data(), userLayout.extra1);
    r.extra2 = wordAt(in.data(), userLayout.extra2);
    r.lastCall = textAt(in.data(), userLayout.lastCall);
    for (std::size_t i = 0; i < r.areaWords.size(); ++i)
        r.areaWords[i] = getWord(&in[userLayout.areaWords.at(i)]);
    return r;
}

std::string MessageRecord::encode() const
{
    std::string out(size, '\0');
    putText(out.data(), messageLayout.from, from.view());
    putText(out.data(), messageLayout.stamp, stamp.view());
    putInt16(out.data(), messageLayout.number, number);
    // Each line takes 76 bytes, a length byte and 75 characters: index 0 is at 49 and index 14 at
    // 49 + 14 * 76 = 1113, ending at 1189 where `to` begins.
    for (std::size_t k = 0; k < lines.size(); ++k)
        putText(out.data(), messageLayout.lines.at(k), lines[k].view());
    putText(out.data(), *messageLayout.to, to.view());
    return out;
}

MessageRecord MessageRecord::decode(std::string_view bytes)
{
    // A previous message of 1189 bytes stops just before `to`; the padding gives it a zero length
    // byte there.
    const std::string in = fitted(bytes, size);
    MessageRecord r;
    r.from = textAt(in.data(), messageLayout.from);
    r.stamp = textAt(in.data(), messageLayout.stamp);
    r.number = int16At(in.data(), messageLayout.number);
    for (std::size_t k = 0; k < r.lines.size(); ++k)
        r.lines[k] = textAt(in.data(), messageLayout.lines.at(k));
    r.to = textAt(in.data(), *messageLayout.to);
    return r;
}

} // namespace common
