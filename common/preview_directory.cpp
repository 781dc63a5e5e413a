#include "common/preview_directory.h"

#include <cerrno>
#include <utility>

#include "common/written_ranges.h"
#include "platform/letter_case.h"

namespace common {

using platform::lowered;

// A Shadow is in one of four states: absent; present with a source and no ranges (the real file as
// it stands); present with both (a real file changed in memory); or present with ranges alone
// (made by the run). A removed name keeps an absent Shadow, so the real file does not show through
// again.
struct PreviewDirectory::Shadow {
    bool present = false;
    // As a listing shows the name: spelled as found, or as made.
    std::string spelled;
    platform::Entry::Kind kind = platform::Entry::Kind::regular;
    // The name that finds the real file read through; empty when every
    // byte is the preview's own.
    std::string source;
    // What the run wrote over `source`; none while its bytes are the real
    // file's as they stand.
    std::optional<WrittenRanges> written;
};

// A file of the preview: the real file's bytes, read through, with what
// the run wrote over them; every handle of one file shares its Shadow.
class PreviewFile : public platform::File {
public:
    using Shadow = PreviewDirectory::Shadow;

    // `real` is null for a file the run made itself; its bytes are then all in the Shadow's
    // ranges.
    PreviewFile(PreviewDirectory &directory, std::string name, std::shared_ptr<Shadow> shadow,
                std::unique_ptr<platform::File> real)
        : File(std::move(name)), directory_(directory), shadow_(std::move(shadow)), real_(std::move(real))
    {
    }

    std::int64_t size() override
    {
        // Once there are ranges their size counts, not the real file's: an append or truncation
        // has changed it only there.
        if (shadow_->written)
            return shadow_->written->size();
        if (!real_)
            return 0;
        const std::int64_t size = real_->size();
        if (size < 0)
            failedAsReal();
        return size;
    }

    std::int64_t readAt(std::int64_t offset, char *buffer, std::size_t length) override
    {
        if (offset < 0) {
            failed("read", EINVAL);
            return -1;
        }
        std::int64_t got = 0;
        if (!shadow_->written)
            got = real_ ? real_->readAt(offset, buffer, length) : 0;
        else
            got = shadow_->written->read(offset, buffer, length, [&](std::int64_t at, char *into, std::size_t n) {
                // Supplies the bytes the ranges ask of the real file; a file made by the run has
                // none to give.
                return real_ ? real_->readAt(at, into, n) : std::int64_t{0};
            });
        if (got < 0)
            failedAsReal();
        return got;
    }

    bool writeAt(std::int64_t offset, std::string_view bytes) override
    {
        if (offset < 0)
            return failed("write", EINVAL);
        if (!startWritten())
            return false;
        shadow_->written->write(offset, bytes);
        directory_.noteWritten(*shadow_);
        return true;
    }

    bool append(std::string_view bytes) override
    {
        // A file of 120 bytes is extended at offset 120. When the size cannot be taken, size() has
        // already recorded the failure.
        const std::int64_t end = size();
        return end >= 0 && writeAt(end, bytes);
    }

    bool truncate(std::int64_t size) override
    {
        if (size < 0)
            return failed("write", EINVAL);
        if (!startWritten())
            return false;
        shadow_->written->truncate(size);
        directory_.noteWritten(*shadow_);
        return true;
    }

    bool sync() override { return true; }

    // The real file's while its bytes are the preview's; a file changed in
    // memory has none, so nothing read from it is reused.
    std::optional<platform::FileIdentity> identity() override
    {
        if (shadow_->written || !real_)
            return std::nullopt;
        return real_->identity();
    }

    bool close() override
    {
        // Only the real handle is closed. The written ranges belong to the Shadow, so the next
        // open of the name finds them.
        if (real_)
            real_->close();
        return true;
    }

private:
    // Passes on the operation and error of the real file, but under this file's own name, which
    // differs from the real one after a rename. It needs real_ to be set.
    void failedAsReal() { failed(real_->failure().operation.c_str(), real_->failure().error); }

    // The first change starts the ranges over the file as it is now.
    bool startWritten()
    {
        if (shadow_->written)
            return true;
        // A real file of 500 bytes starts with ranges of size 500 and nothing written over it yet,
        // so its old bytes still read through.
        std::int64_t size = 0;
        if (real_ && (size = real_->size()) < 0) {
            failedAsReal();
            return false;
        }
        shadow_->written.emplace(size);
        return true;
    }

    PreviewDirectory &directory_;
    std::shared_ptr<Shadow> shadow_;
    std::unique_ptr<platform::File> real_;
};

PreviewDirectory::PreviewDirectory(platform::Directory &real, platform::DirectoryQuestions &questions)
    : real_(real), questions_(questions)
{
}

PreviewDirectory::~PreviewDirectory() = default;

namespace {

// Turns what the real directory reports for a name into its first Shadow. No entry gives an absent
// one; otherwise the lower-case key becomes the source through which the bytes are later opened.
std::shared_ptr<PreviewDirectory::Shadow> shadowOfEntry(const std::string &key,
                                                        const std::optional<platform::Entry> &entry)
{
    auto shadow = std::make_shared<PreviewDirectory::Shadow>();
    if (entry) {
        shadow->present = true;
        shadow->spelled = entry->name;
        shadow->kind = entry->kind;
        shadow->source = key;
    }
    return shadow;
}

} // namespace

// Looks a name up, asking the real directory only the first time it is met. That first answer goes
// to list_ as the state before the run, so it has to come ahead of any written or removed note for
// the name. Later calls return the map's Shadow, whatever the real directory holds by then.
std::shared_ptr<PreviewDirectory::Shadow> PreviewDirectory::shadowOf(std::string_view name)
{
    const std::string key = lowered(name);
    auto &shadow = shadows_[key];
    if (!shadow) {
        const auto entry = real_.entriesOf({key}).at(0);
        list_.before(key, entry);
        shadow = shadowOfEntry(key, entry);
    }
    return shadow;
}

std::shared_ptr<PreviewDirectory::Shadow> PreviewDirectory::madeFromNothing(std::string_view name)
{
    auto shadow = std::make_shared<Shadow>();
    shadow->present = true;
    // Spelled as the real directory would make it: as given.
    shadow->spelled = std::string(name);
    shadow->written.emplace(0);
    return shadow;
}

void PreviewDirectory::noteWritten(const Shadow &shadow)
{
    // Matched by address, not by name, because a rename may have moved the Shadow since the handle
    // was opened. A Shadow stands under one name at most, so the first match is enough.
    for (const auto &[key, current] : shadows_)
        if (current.get() == &shadow) {
            list_.written(key);
            return;
        }
}

platform::Opened PreviewDirectory::open(std::string_view name, Creation creation, Writes writes)
{
    switch (creation) {
    case Creation::none:
        return opened(name, writes);
    case Creation::exclusive:
        return created(name, false);
    case Creation::truncating:
        break;
    }
    return created(name, true);
}

platform::Opened PreviewDirectory::opened(std::string_view name, Writes writes)
{
    auto shadow = shadowOf(name);
    if (!shadow->present)
        return {nullptr, {"open", std::string(name), ENOENT}};
    std::unique_ptr<platform::File> real;
    if (!shadow->source.empty()) {
        // Read only: the preview writes nothing, so an account that may only
        // read the door sees the night the board's account would run.
        const bool moved = shadow->source != lowered(name);
        platform::Opened found =
            real_.open(moved ? std::string_view(shadow->source) : name, Creation::none, Writes::never);
        if (!found) {
            found.failure.name = std::string(name);
            return found;
        }
        real = std::move(found.file);
        if (writes != Writes::never)
            if (const auto why = questions_.writeRefused(moved ? std::string_view(shadow->source) : name))
                return {nullptr, {"open", std::string(name), *why}};
    }
    return {std::make_unique<PreviewFile>(*this, std::string(name), std::move(shadow), std::move(real)), {}};
}

platform::Opened PreviewDirectory::created(std::string_view name, bool truncate)
{
    const auto shadow = shadowOf(name);
    if (shadow->present && !truncate)
        return {nullptr, {"create", std::string(name), EEXIST}};
    if (shadow->present) {
        // What cannot be opened is not made afresh either.
        if (!shadow->source.empty()) {
            platform::Opened real = real_.open(name, Creation::none, Writes::never);
            if (!real)
                return real;
            real->close();
        }
        // The one left there goes first, by its name.
        if (const auto why = questions_.changeRefused(name))
            return {nullptr, {"create", std::string(name), *why}};
    } else if (const auto why = questions_.changeRefused(name)) {
        return {nullptr, {"create", std::string(name), *why}};
    }
    const std::string key = lowered(name);
    auto made = madeFromNothing(name);
    if (shadow->present)
        made->spelled = shadow->spelled;
    shadows_[key] = made;
    list_.written(made->spelled);
    return {std::make_unique<PreviewFile>(*this, std::string(name), std::move(made), nullptr), {}};
}

std::optional<platform::FileFailure> PreviewDirectory::remove(std::string_view name)
{
    const std::string asked(name);
    const auto shadow = shadowOf(name);
    if (!shadow->present)
        return platform::FileFailure{"remove", asked, ENOENT};
    if (shadow->kind == platform::Entry::Kind::directory) {
        list_.passedOver(name);
        return platform::FileFailure{"remove", asked, EISDIR};
    }
    if (const auto why = questions_.changeRefused(name))
        return platform::FileFailure{"remove", asked, *why};
    // A file still open keeps its bytes, as an unlinked one does.
    shadows_[lowered(name)] = std::make_shared<Shadow>();
    list_.removed(name);
    return std::nullopt;
}

// Answers met names from their Shadows and asks the real directory for the rest in one call,
// without entering them in the map. For names a, b, c with only b met, unmet is 0 and 2, so
// real[1] lands in out[2]. A removed name stays empty.
std::vector<std::optional<platform::Entry>> PreviewDirectory::entriesOf(const std::vector<std::string> &names)
{
    std::vector<std::optional<platform::Entry>> out(names.size());
    std::vector<std::size_t> unmet;
    std::vector<std::string> unmetNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto found = shadows_.find(lowered(names[i]));
        if (found == shadows_.end()) {
            unmet.push_back(i);
            unmetNames.push_back(names[i]);
        } else if (found->second->present) {
            out[i] = platform::Entry{found->second->spelled, found->second->kind};
        }
    }
    const auto real = real_.entriesOf(unmetNames);
    for (std::size_t j = 0; j < unmet.size(); ++j)
        out[unmet[j]] = real[j];
    return out;
}

std::optional<platform::FileFailure> PreviewDirectory::replace(std::string_view from, std::string_view to)
{
    const auto source = shadowOf(from);
    if (!source->present)
        return platform::FileFailure{"rename", std::string(from), ENOENT};
    if (const auto why = questions_.changeRefused(from))
        return platform::FileFailure{"rename", std::string(from), *why};
    const std::string fromKey = lowered(from);
    const std::string toKey = lowered(to);
    if (fromKey == toKey)
        return std::nullopt;
    const auto target = shadowOf(to);
    using Kind = platform::Entry::Kind;
    // rename(2) puts neither a file over a directory nor a directory over a file.
    if (source->kind == Kind::directory || (target->present && target->kind == Kind::directory))
        return platform::FileFailure{"rename", std::string(from), source->kind == Kind::directory ? ENOTDIR : EISDIR};
    // The file itself moves, bytes read through and written alike.
    source->spelled = target->present ? target->spelled : toKey;
    shadows_[toKey] = source;
    shadows_[fromKey] = std::make_shared<Shadow>();
    list_.written(toKey);
    list_.removed(fromKey);
    return std::nullopt;
}

std::optional<platform::FileFailure> PreviewDirectory::createWhole(std::string_view name, std::string_view bytes)
{
    platform::Opened made = created(name, false);
    if (!made)
        return made.failure;
    // The result needs no check: the offset is 0 and a file just created already has its ranges,
    // so neither failure of writeAt can arise.
    made->writeAt(0, bytes);
    made->close();
    return std::nullopt;
}

} // namespace common
