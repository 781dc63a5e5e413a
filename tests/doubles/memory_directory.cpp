/*
 * Keeps a directory in memory so that tests can make a chosen operation fail, tear a write or lose
 * what was not flushed. Names map to shared entries, each with its current bytes and its durable
 * ones, and a second map holds the durable names. An opened file works on the shared entry, so its
 * writes show at once to others open on it. Opens, reads, writes, flushes and removals first pass
 * through fails, which counts them, runs the test's hook and looks for a fault. Syncing a file
 * covers its bytes, while its name waits for a directory flush.
 */
#include "tests/doubles/memory_directory.h"

#include <algorithm>
#include <cstring>

#include "platform/letter_case.h"

namespace testing_doubles {

using platform::lowered;

namespace {

// An open file of the directory. It shares ownership of its entry, so it goes on working after the
// name is removed or renamed, as a descriptor does, but it refers to the directory itself, which
// has to outlive it.
class MemoryFile : public platform::File {
public:
    MemoryFile(MemoryDirectory &dir, std::string name, std::shared_ptr<MemoryDirectory::Entry> entry,
               platform::Directory::Writes writes)
        : File(name), dir_(dir), name_(std::move(name)), entry_(std::move(entry)),
          appending_(writes == platform::Directory::Writes::atEnd),
          readOnly_(writes == platform::Directory::Writes::never)
    {
    }

    std::int64_t size() override
    {
        if (fault(Op::size, "read"))
            return -1;
        return static_cast<std::int64_t>(entry_->data.size());
    }

    std::int64_t readAt(std::int64_t offset, char *buffer, std::size_t length) override
    {
        if (fault(Op::read, "read"))
            return -1;
        const auto &data = entry_->data;
        // An offset at or past the end reads 0 bytes, which is no failure. Near the end the count
        // is short: with 10 bytes stored, 4 asked for at offset 8 give 2.
        if (offset < 0 || static_cast<std::size_t>(offset) >= data.size())
            return 0;
        const std::size_t n = std::min(length, data.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, data.data() + offset, n);
        return static_cast<std::int64_t>(n);
    }

    bool writeAt(std::int64_t offset, std::string_view bytes) override
    {
        // Set before the fault check, so that even a write that failed makes a later failed close
        // count as a failure.
        written_ = true;
        if (fault(Op::write, "write"))
            return false;
        // As the real file: a read-only one writes nothing (EBADF), an
        // appending one only at its end.
        if (readOnly_)
            return failed("write", EBADF);
        if (appending_ || offset < 0)
            return failed("write", EINVAL);
        return store(static_cast<std::size_t>(offset), bytes);
    }

    bool append(std::string_view bytes) override
    {
        written_ = true;
        if (fault(Op::write, "write"))
            return false;
        if (!appending_)
            return failed("write", EINVAL);
        // The end is taken after fault has run the test's hook, so a line that another writer
        // appends in the hook comes first and is not overwritten.
        return store(entry_->data.size(), bytes);
    }

    bool truncate(std::int64_t size) override
    {
        written_ = true;
        if (fault(Op::truncate, "write"))
            return false;
        // ftruncate(2) on a descriptor not open for writing.
        if (readOnly_)
            return failed("write", EINVAL);
        if (size < 0)
            return failed("write", EINVAL);
        // A size past the end grows the file with zero bytes, as ftruncate(2) does.
        entry_->data.resize(static_cast<std::size_t>(size), '\0');
        ++entry_->changes;
        return true;
    }

    std::optional<platform::FileIdentity> identity() override
    {
        // The count of changes stands in for both times, so a rewrite that leaves the size as it
        // was still gives a different identity.
        platform::FileIdentity out;
        out.inode = entry_->serial;
        out.size = static_cast<std::int64_t>(entry_->data.size());
        out.modifiedNanoseconds = static_cast<std::int64_t>(entry_->changes);
        out.changedNanoseconds = out.modifiedNanoseconds;
        return out;
    }

    bool sync() override
    {
        if (fault(Op::sync, "write"))
            return false;
        entry_->durable = entry_->data;
        return true;
    }

    // As the real file: a failed close of a file that was only read loses
    // nothing and is no failure.
    bool close() override
    {
        if (closed_)
            return true;
        // Marked closed before the fault is looked for, so a second close returns true even when
        // the first one failed, and uses up no further fault.
        closed_ = true;
        return !fault(Op::close, "write") || !written_;
    }

private:
    // True, with the failure noted, when the double is to fail `op`.
    bool fault(Op op, const char *operation)
    {
        if (!dir_.fails(op, name_))
            return false;
        failed(operation, dir_.faultError);
        return true;
    }

    // Writes `bytes` at `offset`, or only the part a torn write lets through.
    bool store(std::size_t offset, std::string_view bytes)
    {
        // A torn write keeps its first bytes and still reports failure: "two\r\n" torn after 3
        // bytes leaves "two" in the file, for the caller to take back.
        const auto part = dir_.partOfWrite(name_);
        const std::string_view stored = part ? bytes.substr(0, std::min(*part, bytes.size())) : bytes;
        auto &data = entry_->data;
        const auto end = offset + stored.size();
        if (data.size() < end)
            data.resize(end, '\0');
        std::memcpy(data.data() + offset, stored.data(), stored.size());
        ++entry_->changes;
        if (part)
            return failed("write", dir_.faultError);
        return true;
    }

    MemoryDirectory &dir_;
    std::string name_;
    std::shared_ptr<MemoryDirectory::Entry> entry_;
    bool appending_;
    bool readOnly_;
    bool written_ = false;
    bool closed_ = false;
};

bool isRegular(const MemoryDirectory::Entry &entry)
{
    return entry.kind == MemoryDirectory::Kind::regular;
}

} // namespace

std::shared_ptr<MemoryDirectory::Entry> MemoryDirectory::newEntry()
{
    auto entry = std::make_shared<Entry>();
    entry->serial = ++lastSerial_;
    return entry;
}

// The same entry goes into both maps and its bytes count as flushed, so a file put here survives
// loseUnflushed. An earlier entry under this exact spelling is replaced, not rewritten: a file
// already open on it keeps the old bytes.
void MemoryDirectory::put(const std::string &name, std::string bytes)
{
    auto entry = newEntry();
    entry->data = bytes;
    entry->durable = std::move(bytes);
    entries_[name] = entry;
    durableEntries_[name] = std::move(entry);
}

// Takes the exact stored spelling, unlike open, and bypasses fails, so looking at a result neither
// counts as an operation nor uses up a fault.
std::optional<std::string> MemoryDirectory::get(const std::string &name) const
{
    auto it = entries_.find(name);
    if (it == entries_.end() || !isRegular(*it->second))
        return std::nullopt;
    return it->second->data;
}

std::map<std::string, std::string> MemoryDirectory::contents() const
{
    std::map<std::string, std::string> out;
    for (const std::string &name : names())
        if (auto bytes = get(name))
            out[name] = *bytes;
    return out;
}

std::vector<std::string> MemoryDirectory::names() const
{
    std::vector<std::string> out;
    for (const auto &[name, entry] : entries_)
        out.push_back(name);
    return out;
}

// The first `skip` matching operations pass, then `times` of them fail; a negative `times` never
// runs out. With skip 1 and times 2 the second and third fail and the fourth works.
void MemoryDirectory::failOn(Op op, const std::string &name, int skip, int times)
{
    faults_.push_back({op, lowered(name), skip, times});
}

// Names go back first, then bytes: a file created without a directory flush disappears, one
// removed without it returns, and each remaining file holds what its last sync saved. The change
// count rises only where bytes were really lost.
void MemoryDirectory::loseUnflushed()
{
    entries_ = durableEntries_;
    for (auto &[name, entry] : entries_) {
        if (entry->data != entry->durable)
            ++entry->changes;
        entry->data = entry->durable;
    }
}

bool MemoryDirectory::fails(Op op, const std::string &name)
{
    // The count comes before the hook and the faults, so the operation that is stopped has had no
    // effect yet.
    if (++operations_ == stopAt_) {
        stopAt_ = 0;
        throw Stopped{};
    }
    // The hook may add files or faults that this very operation then meets. Operations it makes on
    // the directory come through here and call it again, so it needs its own guard against endless
    // recursion.
    if (beforeOperation)
        beforeOperation(op, name);
    const std::string key = lowered(name);
    for (Fault &fault : faults_) {
        if (fault.op != op || fault.name != key || fault.times == 0)
            continue;
        // A fault still skipping does not end the search: a later one for the same operation and
        // name can fail this call.
        if (fault.skip > 0) {
            --fault.skip;
            continue;
        }
        if (fault.times > 0)
            --fault.times;
        errno = faultError;
        return true;
    }
    return false;
}

// The lower-case spelling wins when it is stored; otherwise the first match in the map's order is
// taken, whatever its case.
std::optional<std::string> MemoryDirectory::resolve(std::string_view name) const
{
    const std::string key = lowered(name);
    if (entries_.count(key))
        return key;
    // A name that createTruncated has used counts in lower case only, so a file stored as USER.CPY
    // is not taken for the program's own user.cpy.
    if (ownTemporaries_.count(key))
        return std::nullopt;
    for (const auto &[stored, entry] : entries_)
        if (lowered(stored) == key)
            return stored;
    return std::nullopt;
}

platform::Opened MemoryDirectory::openEntry(const std::string &name, std::shared_ptr<Entry> entry, Writes writes)
{
    return {std::make_unique<MemoryFile>(*this, name, std::move(entry), writes), {}};
}

platform::Opened MemoryDirectory::openStored(std::string_view name, Writes writes)
{
    const std::string asked(name);
    if (fails(Op::open, asked))
        return {nullptr, {"open", asked, faultError}};
    // Looked up after fails, so that a file the hook has just made or removed is seen as it now
    // is, and a fault set for a missing file is reported instead of ENOENT.
    auto stored = resolve(name);
    if (!stored)
        return {nullptr, {"open", asked, ENOENT}};
    // As the real directory, which has no errno for "not a regular file".
    const Kind kind = entries_[*stored]->kind;
    if (kind != Kind::regular)
        return {nullptr, {"open", asked, kind == Kind::directory ? EISDIR : EINVAL}};
    return openEntry(asked, entries_[*stored], writes);
}

platform::Opened MemoryDirectory::createMissing(std::string_view name, Writes writes)
{
    const std::string asked(name);
    if (fails(Op::create, asked))
        return {nullptr, {"create", asked, faultError}};
    if (resolve(name))
        return {nullptr, {"create", asked, EEXIST}};
    auto entry = newEntry();
    // Entered among the current names only: until the directory is flushed, loseUnflushed drops
    // the file, even if its bytes were synced.
    entries_[asked] = entry;
    return openEntry(asked, entry, writes);
}

platform::Opened MemoryDirectory::createTruncated(std::string_view name, Writes writes)
{
    const std::string asked(name);
    if (fails(Op::create, asked))
        return {nullptr, {"create", asked, faultError}};
    // Under its lower-case name only, as the real one makes it.
    const std::string own = lowered(name);
    ownTemporaries_.insert(own);
    const auto stored = entries_.find(own);
    if (stored != entries_.end() && !isRegular(*stored->second))
        return {nullptr, {"open", asked, stored->second->kind == Kind::directory ? EISDIR : EINVAL}};
    auto entry = newEntry();
    // Truncating an existing file reaches the disk at once, as O_TRUNC does.
    entries_[own] = entry;
    return openEntry(asked, entry, writes);
}

platform::Opened MemoryDirectory::open(std::string_view name, Creation creation, Writes writes)
{
    // As the real one: only an existing file is opened read only.
    if (writes == Writes::never && creation != Creation::none)
        return {nullptr, {"create", std::string(name), EINVAL}};
    switch (creation) {
    case Creation::none:
        return openStored(name, writes);
    case Creation::exclusive:
        return createMissing(name, writes);
    case Creation::truncating:
        break;
    }
    return createTruncated(name, writes);
}

std::optional<platform::FileFailure> MemoryDirectory::remove(std::string_view name)
{
    const std::string asked(name);
    if (fails(Op::remove, asked))
        return platform::FileFailure{"remove", asked, faultError};
    auto stored = resolve(name);
    if (!stored)
        return platform::FileFailure{"remove", asked, ENOENT};
    // unlink(2) takes any entry but a directory.
    if (entries_[*stored]->kind == Kind::directory)
        return platform::FileFailure{"remove", asked, EISDIR};
    // Only the current name goes. Until a directory flush the durable one remains, and
    // loseUnflushed brings the file back.
    entries_.erase(*stored);
    return std::nullopt;
}

std::optional<platform::FileFailure> MemoryDirectory::replace(std::string_view from, std::string_view to)
{
    const std::string asked(from);
    if (fails(Op::rename, asked))
        return platform::FileFailure{"rename", asked, faultError};
    auto source = resolve(from);
    if (!source)
        return platform::FileFailure{"rename", asked, ENOENT};
    auto target = resolve(to);
    // rename(2) puts neither a file over a directory nor a directory over a file.
    if (entries_[*source]->kind == Kind::directory || (target && entries_[*target]->kind == Kind::directory))
        return platform::FileFailure{"rename", asked, entries_[*source]->kind == Kind::directory ? ENOTDIR : EISDIR};
    auto entry = entries_[*source];
    entries_.erase(*source);
    // Looked up again because the source may have been the match: renaming USER.DAT to user.dat
    // first finds USER.DAT itself, and after the erase nothing, so the lower-case name is used.
    // Another existing target keeps its stored spelling.
    target = resolve(to);
    entries_[target ? *target : lowered(to)] = entry;
    // As the real one, the rename flushes the directory.
    if (fails(Op::syncDirectory, "."))
        return platform::FileFailure{"rename", asked, faultError};
    // When the flush above fails, the caller gets a failure although the new name is already in
    // place; it is just not durable.
    flushNames();
    return std::nullopt;
}

std::optional<platform::FileFailure> MemoryDirectory::createWhole(std::string_view name, std::string_view bytes)
{
    // The steps of the real one: made without a name, written, flushed,
    // given its name, the directory flushed. Stopped before the name is
    // given, it leaves nothing.
    const std::string asked(name);
    if (fails(Op::create, asked))
        return platform::FileFailure{"create", asked, faultError};
    if (resolve(name))
        return platform::FileFailure{"create", asked, EEXIST};
    // No entry exists yet, so a torn write leaves nothing behind here, whatever number of bytes it
    // was to keep.
    if (fails(Op::write, asked) || partOfWrite(asked))
        return platform::FileFailure{"write", asked, faultError};
    if (fails(Op::sync, asked))
        return platform::FileFailure{"write", asked, faultError};
    if (fails(Op::link, asked))
        return platform::FileFailure{"create", asked, faultError};
    // Asked a second time because the hook may have created the name during the steps since the
    // first look; that file must not be replaced.
    if (resolve(name))
        return platform::FileFailure{"create", asked, EEXIST};
    auto entry = newEntry();
    entry->data = std::string(bytes);
    // Durable from the start, since the flush step comes before the name is given: whoever finds
    // the name finds all the bytes.
    entry->durable = entry->data;
    entries_[asked] = entry;
    if (fails(Op::syncDirectory, "."))
        return platform::FileFailure{"create", asked, faultError};
    flushNames();
    return std::nullopt;
}

std::optional<platform::FileFailure> MemoryDirectory::sync()
{
    if (fails(Op::syncDirectory, "."))
        return platform::FileFailure{"flush", location(), faultError};
    flushNames();
    return std::nullopt;
}

// The entry has no bytes and is durable at once. get and contents pass over it unless the kind is
// regular, and opening it as an existing file is refused.
void MemoryDirectory::putSpecial(const std::string &name, Kind kind)
{
    auto entry = newEntry();
    entry->kind = kind;
    entries_[name] = entry;
    durableEntries_[name] = std::move(entry);
}

std::optional<MemoryDirectory::Kind> MemoryDirectory::kindOf(const std::string &name) const
{
    auto it = entries_.find(name);
    if (it == entries_.end())
        return std::nullopt;
    return it->second->kind;
}

void MemoryDirectory::failWritePartWay(const std::string &name, std::size_t keep, int skip, int times)
{
    partialWrites_.push_back({lowered(name), keep, skip, times});
}

// Returns how many bytes a torn write keeps. 0 is a torn write that keeps none, and no value means
// the write goes through whole, so callers must test for presence, not for zero.
std::optional<std::size_t> MemoryDirectory::partOfWrite(const std::string &name)
{
    const std::string key = lowered(name);
    for (PartialWrite &fault : partialWrites_) {
        if (fault.name != key || fault.times == 0)
            continue;
        if (fault.skip > 0) {
            --fault.skip;
            continue;
        }
        if (fault.times > 0)
            --fault.times;
        return fault.keep;
    }
    return std::nullopt;
}

// Looks ahead without using anything up: it neither counts an operation nor lowers skip or times,
// and reports only a fault that the next create of this name would meet.
std::optional<int> MemoryDirectory::changeRefused(std::string_view name)
{
    const std::string key = lowered(name);
    for (const Fault &fault : faults_)
        if (fault.op == Op::create && fault.name == key && fault.times != 0 && fault.skip == 0)
            return faultError;
    return std::nullopt;
}

// One list for each name asked for, in the same order, and an empty one where nothing matches, so
// callers can pair them by position.
std::vector<std::vector<std::string>> MemoryDirectory::spellingsOf(const std::vector<std::string> &names)
{
    std::vector<std::vector<std::string>> spellings;
    for (const std::string &name : names) {
        spellings.emplace_back();
        for (const auto &[stored, entry] : entries_)
            if (lowered(stored) == lowered(name))
                spellings.back().push_back(stored); // a map's keys, sorted
    }
    return spellings;
}

std::vector<std::optional<platform::Entry>> MemoryDirectory::entriesOf(const std::vector<std::string> &names)
{
    std::vector<std::optional<platform::Entry>> found;
    for (const std::string &name : names) {
        const auto stored = resolve(name);
        if (!stored) {
            // An empty place keeps the results in step with the names asked for.
            found.emplace_back();
            continue;
        }
        const Kind kind = entries_[*stored]->kind;
        found.push_back(platform::Entry{*stored, kind == Kind::regular     ? platform::Entry::Kind::regular
                                                 : kind == Kind::directory ? platform::Entry::Kind::directory
                                                                           : platform::Entry::Kind::other});
    }
    return found;
}

} // namespace testing_doubles
