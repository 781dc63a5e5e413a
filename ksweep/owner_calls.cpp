#include "ksweep/owner_calls.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/record_layouts.h"
#include "common/records.h"

namespace ksweep {

namespace {

constexpr std::size_t recordSize = common::UserRecord::size;
// About 64 KiB a read: few calls, a buffer that stays in the cache.
constexpr std::int64_t recordsPerBlock = 624;

// The owners by a hash of their names: a record whose name is as long as
// some owner's costs one hash of it and, only where that equals an owner's,
// one comparison, however many owners share the length (a board of
// numbered handles); a record of another length costs one test.
class OwnerIndex {
public:
    explicit OwnerIndex(const std::vector<OwnerName> &owners) : owners_(owners)
    {
        std::size_t size = 16;
        while (size < 4 * owners.size())
            size *= 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        for (std::size_t i = 0; i < owners.size(); ++i) {
            const std::string_view name = owners[i].view();
            std::array<char, nameWords * 8> padded{};
            std::memcpy(padded.data(), name.data(), name.size());
            const std::uint64_t hash = hashOf(padded.data(), name.size());
            std::size_t slot = hash & mask_;
            while (slots_[slot].owner != empty)
                slot = (slot + 1) & mask_;
            slots_[slot] = {hash, i};
            lengths_ |= std::uint64_t{1} << name.size();
        }
    }

    // The owner whose name the record carries, or owners.size().
    std::size_t matching(const char *record) const
    {
        const std::string_view name = common::textAt(record, common::userLayout.displayName);
        if ((lengths_ >> name.size() & 1) == 0)
            return owners_.size();
        const std::uint64_t hash = hashOf(name.data(), name.size());
        for (std::size_t slot = hash & mask_; slots_[slot].owner != empty; slot = (slot + 1) & mask_) {
            const Slot &found = slots_[slot];
            if (found.hash != hash)
                continue;
            const std::string_view owner = owners_[found.owner].view();
            if (owner.size() == name.size() && std::memcmp(owner.data(), name.data(), name.size()) == 0)
                return found.owner;
        }
        return owners_.size();
    }

private:
    static constexpr std::size_t empty = ~std::size_t{0};
    // A hash reads the name as four whole words; in a record the field and
    // what follows it hold them.
    static constexpr std::size_t nameWords = 4;
    static_assert(OwnerName::capacity <= nameWords * 8);
    static_assert(common::userLayout.displayName.offset + 1 + nameWords * 8 <= common::userLayout.size);

    struct Slot {
        std::uint64_t hash = 0;
        std::size_t owner = empty;
    };

    // The word's first `bytes` bytes in memory order, the rest cleared.
    static std::uint64_t firstBytes(std::uint64_t word, std::size_t bytes)
    {
        if (bytes >= 8)
            return word;
        if (bytes == 0)
            return 0;
        if constexpr (std::endian::native == std::endian::little)
            return word & ((std::uint64_t{1} << (8 * bytes)) - 1);
        else
            return word & ~((std::uint64_t{1} << (64 - 8 * bytes)) - 1);
    }

    // The name's `length` bytes at `text`, of which nameWords * 8 can be
    // read; the bytes past the name count for nothing. One multiply, so a
    // record costs a few cycles.
    static std::uint64_t hashOf(const char *text, std::size_t length)
    {
        std::array<std::uint64_t, nameWords> words;
        std::memcpy(words.data(), text, sizeof words);
        for (std::size_t k = 0; k < nameWords; ++k)
            words[k] = firstBytes(words[k], length > 8 * k ? length - 8 * k : 0);
        std::uint64_t hash =
            (words[0] ^ std::rotl(words[1], 21) ^ std::rotl(words[2], 42) ^ std::rotl(words[3], 53)) + length;
        hash *= 0x9E3779B97F4A7C15ULL;
        return hash ^ (hash >> 31);
    }

    const std::vector<OwnerName> &owners_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::uint64_t lengths_ = 0; // bit n: some owner's name has n characters
};

} // namespace

std::optional<std::vector<OwnerCall>> scanOwnerCalls(platform::File &users, std::int64_t lastUserIndex,
                                                     const std::vector<OwnerName> &owners)
{
    std::vector<OwnerCall> calls(owners.size());
    const OwnerIndex index(owners);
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
            const std::size_t owner = index.matching(record);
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
