#include "ksweep/owner_calls.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "common/record_layouts.h"
#include "common/records.h"

namespace ksweep {

namespace {

constexpr std::size_t recordSize = common::UserRecord::size;
// About 64 KiB a read: few calls, a buffer that stays in the cache.
constexpr std::int64_t recordsPerBlock = 624;

// The owners by the length of their names, so that a record is compared
// only with the owners whose names are as long as its own.
class OwnersByLength {
public:
    explicit OwnersByLength(const std::vector<OwnerName> &owners) : owners_(owners)
    {
        for (std::size_t i = 0; i < owners.size(); ++i)
            byLength_.at(owners[i].length()).push_back(i);
    }

    // The owner whose name the record carries, or owners.size().
    std::size_t matching(const char *record) const
    {
        const std::string_view name = common::textAt(record, common::userLayout.displayName);
        for (const std::size_t i : byLength_[name.size()])
            if (std::memcmp(owners_[i].view().data(), name.data(), name.size()) == 0)
                return i;
        return owners_.size();
    }

private:
    const std::vector<OwnerName> &owners_;
    std::array<std::vector<std::size_t>, OwnerName::capacity + 1> byLength_;
};

} // namespace

std::optional<std::vector<OwnerCall>> scanOwnerCalls(platform::File &users, std::int64_t lastUserIndex,
                                                     const std::vector<OwnerName> &owners)
{
    std::vector<OwnerCall> calls(owners.size());
    const OwnersByLength byLength(owners);
    const std::string emptyRecord(recordSize, '\0');
    const auto block = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(recordsPerBlock) * recordSize);
    const std::int64_t count = lastUserIndex + 1;
    for (std::int64_t first = 0; first < count; first += recordsPerBlock) {
        const std::int64_t records = std::min(recordsPerBlock, count - first);
        const std::int64_t got = users.readAt(first * static_cast<std::int64_t>(recordSize), block.get(),
                                              static_cast<std::size_t>(records) * recordSize);
        if (got < 0)
            return std::nullopt;
        const std::int64_t whole = got / static_cast<std::int64_t>(recordSize);
        for (std::int64_t r = 0; r < records; ++r) {
            const char *record =
                r < whole ? block.get() + r * static_cast<std::int64_t>(recordSize) : emptyRecord.data();
            const std::size_t owner = byLength.matching(record);
            if (owner == owners.size())
                continue;
            calls[owner].found = true;
            calls[owner].lastCall.assign(common::textAt(record, common::userLayout.lastCall));
        }
    }
    return calls;
}

OwnerCalls::OwnerCalls(std::vector<OwnerName> owners)
{
    for (OwnerName &name : owners)
        if (std::find(owners_.begin(), owners_.end(), name) == owners_.end())
            owners_.push_back(std::move(name));
}

std::optional<OwnerCall> OwnerCalls::lookUp(platform::File &users, std::int64_t lastUserIndex, const OwnerName &owner)
{
    // Taken before the pass: a change while it reads shows next time.
    const auto identity = users.identity();
    auto known = std::find(owners_.begin(), owners_.end(), owner);
    if (!calls_ || !identity || identity != identity_ || lastUserIndex != lastUserIndex_ || known == owners_.end()) {
        if (known == owners_.end())
            owners_.push_back(owner);
        identity_.reset();
        calls_ = scanOwnerCalls(users, lastUserIndex, owners_);
        if (!calls_)
            return std::nullopt;
        ++passes_;
        identity_ = identity;
        lastUserIndex_ = lastUserIndex;
        known = std::find(owners_.begin(), owners_.end(), owner);
    }
    return calls_->at(static_cast<std::size_t>(known - owners_.begin()));
}

} // namespace ksweep
