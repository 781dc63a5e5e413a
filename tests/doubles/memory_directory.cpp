#include "tests/doubles/memory_directory.h"

#include <algorithm>
#include <cstring>

namespace testing_doubles {

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

class MemoryFile : public platform::File {
public:
    MemoryFile(MemoryDirectory &dir, std::string name, std::shared_ptr<MemoryDirectory::Entry> entry)
        : dir_(dir), name_(std::move(name)), entry_(std::move(entry))
    {
    }

    std::int64_t size() override
    {
        if (dir_.fails(Op::size, name_))
            return -1;
        return static_cast<std::int64_t>(entry_->data.size());
    }

    std::int64_t readAt(std::int64_t offset, char *buffer, std::size_t length) override
    {
        if (dir_.fails(Op::read, name_))
            return -1;
        const auto &data = entry_->data;
        if (offset < 0 || static_cast<std::size_t>(offset) >= data.size())
            return 0;
        const std::size_t n = std::min(length, data.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, data.data() + offset, n);
        return static_cast<std::int64_t>(n);
    }

    bool writeAt(std::int64_t offset, std::string_view bytes) override
    {
        if (dir_.fails(Op::write, name_))
            return false;
        auto &data = entry_->data;
        const auto end = static_cast<std::size_t>(offset) + bytes.size();
        if (data.size() < end)
            data.resize(end, '\0');
        std::memcpy(data.data() + offset, bytes.data(), bytes.size());
        return true;
    }

    bool sync() override
    {
        if (dir_.fails(Op::sync, name_))
            return false;
        entry_->durable = entry_->data;
        return true;
    }

    bool close() override
    {
        if (closed_)
            return true;
        closed_ = true;
        return !dir_.fails(Op::close, name_);
    }

private:
    MemoryDirectory &dir_;
    std::string name_;
    std::shared_ptr<MemoryDirectory::Entry> entry_;
    bool closed_ = false;
};

} // namespace

void MemoryDirectory::put(const std::string &name, std::string bytes)
{
    auto entry = std::make_shared<Entry>();
    entry->data = bytes;
    entry->durable = std::move(bytes);
    entries_[name] = std::move(entry);
}

std::optional<std::string> MemoryDirectory::get(const std::string &name) const
{
    auto it = entries_.find(name);
    if (it == entries_.end())
        return std::nullopt;
    return it->second->data;
}

std::vector<std::string> MemoryDirectory::names() const
{
    std::vector<std::string> out;
    for (const auto &[name, entry] : entries_)
        out.push_back(name);
    return out;
}

void MemoryDirectory::failOn(Op op, const std::string &name, int skip, int times)
{
    faults_.push_back({op, lowered(name), skip, times});
}

void MemoryDirectory::loseUnflushed()
{
    for (auto &[name, entry] : entries_)
        entry->data = entry->durable;
}

bool MemoryDirectory::fails(Op op, const std::string &name)
{
    ++operations_;
    if (beforeOperation)
        beforeOperation(op, name);
    const std::string key = lowered(name);
    for (Fault &fault : faults_) {
        if (fault.op != op || fault.name != key || fault.times == 0)
            continue;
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

std::optional<std::string> MemoryDirectory::resolve(std::string_view name) const
{
    const std::string key = lowered(name);
    if (entries_.count(key))
        return key;
    for (const auto &[stored, entry] : entries_)
        if (lowered(stored) == key)
            return stored;
    return std::nullopt;
}

std::unique_ptr<platform::File> MemoryDirectory::openEntry(const std::string &name, std::shared_ptr<Entry> entry)
{
    return std::make_unique<MemoryFile>(*this, name, std::move(entry));
}

std::unique_ptr<platform::File> MemoryDirectory::openExisting(std::string_view name)
{
    const std::string asked(name);
    if (fails(Op::open, asked))
        return nullptr;
    auto stored = resolve(name);
    if (!stored)
        return nullptr;
    return openEntry(asked, entries_[*stored]);
}

std::unique_ptr<platform::File> MemoryDirectory::createNew(std::string_view name)
{
    const std::string asked(name);
    if (fails(Op::create, asked))
        return nullptr;
    if (resolve(name))
        return nullptr;
    auto entry = std::make_shared<Entry>();
    entries_[lowered(name)] = entry;
    return openEntry(asked, entry);
}

std::unique_ptr<platform::File> MemoryDirectory::createTruncated(std::string_view name)
{
    const std::string asked(name);
    if (fails(Op::create, asked))
        return nullptr;
    auto stored = resolve(name);
    auto entry = std::make_shared<Entry>();
    // Truncating an existing file reaches the disk at once, as O_TRUNC does.
    entries_[stored ? *stored : lowered(name)] = entry;
    return openEntry(asked, entry);
}

bool MemoryDirectory::exists(std::string_view name)
{
    return resolve(name).has_value();
}

bool MemoryDirectory::remove(std::string_view name)
{
    if (fails(Op::remove, std::string(name)))
        return false;
    auto stored = resolve(name);
    if (!stored)
        return false;
    entries_.erase(*stored);
    return true;
}

bool MemoryDirectory::replace(std::string_view from, std::string_view to)
{
    if (fails(Op::rename, std::string(from)))
        return false;
    auto source = resolve(from);
    if (!source)
        return false;
    auto entry = entries_[*source];
    entries_.erase(*source);
    auto target = resolve(to);
    entries_[target ? *target : lowered(to)] = entry;
    return true;
}

// --- Failure reasons and previews (command-line work) ---

bool MemoryDirectory::couldChange(std::string_view name)
{
    const std::string key = lowered(name);
    for (const Fault &fault : faults_)
        if (fault.op == Op::create && fault.name == key && fault.times != 0 && fault.skip == 0) {
            errno = faultError;
            return false;
        }
    return true;
}

// --- end of failure reasons and previews ---

} // namespace testing_doubles
