/*
 * Runs directory operations on a real directory while a ChangeList gathers, name by name, what was
 * found and what became of it. An open hands back a RecordedFile wrapped round the real file,
 * which reports its writes to the directory that made it. Truncating opens, removals and
 * replacements look the name up ahead of the real call, because the old entry is gone afterwards.
 */
#include "common/recording_directory.h"

#include <utility>

namespace common {

// A file of the real directory whose successful writes are noted, under
// the name it was opened by.
class RecordedFile : public platform::File {
public:
    // The File base is initialised before the members, so it gets the name before name_ moves it
    // away.
    RecordedFile(RecordingDirectory &directory, std::string name, std::unique_ptr<platform::File> real)
        : File(name), directory_(directory), name_(std::move(name)), real_(std::move(real))
    {
    }

    std::int64_t size() override { return passed(real_->size()); }
    std::int64_t readAt(std::int64_t offset, char *buffer, std::size_t length) override
    {
        return passed(real_->readAt(offset, buffer, length));
    }
    bool writeAt(std::int64_t offset, std::string_view bytes) override
    {
        return written(real_->writeAt(offset, bytes), !bytes.empty());
    }
    // An append of no bytes cannot change the file, so it is passed on without being noted.
    bool append(std::string_view bytes) override { return written(real_->append(bytes), !bytes.empty()); }
    bool truncate(std::int64_t size) override { return written(real_->truncate(size), true); }
    std::optional<platform::FileIdentity> identity() override { return real_->identity(); }
    bool sync() override { return passed(real_->sync()); }
    bool close() override { return passed(real_->close()); }

private:
    // The real file's outcome, with its failure taken over.
    bool passed(bool done)
    {
        // Callers ask this wrapper for the failure, not the real file, so operation and error are
        // copied over here.
        if (!done)
            failed(real_->failure().operation.c_str(), real_->failure().error);
        return done;
    }
    std::int64_t passed(std::int64_t count)
    {
        // The comparison is a bool and so picks the other overload; a negative count is the
        // failure, and the count itself goes back unchanged.
        passed(count >= 0);
        return count;
    }
    // A write that failed part-way may have changed the file all the same.
    bool written(bool done, bool changes)
    {
        if (changes)
            directory_.noteWritten(name_);
        return passed(done);
    }

    // Held by reference: the directory must outlive every file it has opened.
    RecordingDirectory &directory_;
    std::string name_;
    std::unique_ptr<platform::File> real_;
};

std::optional<platform::Entry> RecordingDirectory::entryNow(std::string_view name)
{
    return real_.entriesOf({std::string(name)}).at(0);
}

void RecordingDirectory::meet(std::string_view name)
{
    // The first entry noted for a name stands. A name removed and then created again in one run
    // keeps what was there at the start.
    if (!list_.knows(name))
        list_.before(name, entryNow(name));
}

void RecordingDirectory::noteWritten(const std::string &name)
{
    meet(name);
    list_.written(name);
}

platform::Opened RecordingDirectory::open(std::string_view name, Creation creation, Writes writes)
{
    // An exclusive create that works found no file there; the others may
    // find one, which is then what the run changed.
    if (creation == Creation::truncating)
        meet(name);
    // A failed open returns at once and is not listed as written.
    platform::Opened opened = real_.open(name, creation, writes);
    if (!opened)
        return opened;
    if (creation == Creation::exclusive && !list_.knows(name))
        list_.before(name, std::nullopt);
    // Creating or truncating is itself a change, so the name is listed even if nothing is written
    // afterwards.
    if (creation != Creation::none)
        list_.written(name);
    return {std::make_unique<RecordedFile>(*this, std::string(name), std::move(opened.file)), {}};
}

std::optional<platform::FileFailure> RecordingDirectory::remove(std::string_view name)
{
    // Looked up even for a name already known, since the kind found here decides below whether a
    // failed removal was of a directory.
    const auto found = entryNow(name);
    if (!list_.knows(name))
        list_.before(name, found);
    auto failure = real_.remove(name);
    if (!failure)
        list_.removed(name);
    else if (found && found->kind == platform::Entry::Kind::directory)
        list_.passedOver(name);
    return failure;
}

std::optional<platform::FileFailure> RecordingDirectory::replace(std::string_view from, std::string_view to)
{
    // Both names are met first: success leaves nothing at `from` and overwrites what stood at
    // `to`.
    meet(from);
    meet(to);
    auto failure = real_.replace(from, to);
    if (!failure) {
        list_.removed(from);
        list_.written(to);
    }
    return failure;
}

std::optional<platform::FileFailure> RecordingDirectory::createWhole(std::string_view name, std::string_view bytes)
{
    auto failure = real_.createWhole(name, bytes);
    if (!failure) {
        // Success is taken to mean that the name was free, as with an exclusive create.
        if (!list_.knows(name))
            list_.before(name, std::nullopt);
        list_.written(name);
    }
    return failure;
}

} // namespace common
