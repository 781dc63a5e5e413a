#include "common/door_file_update.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "common/created_name.h"
#include "common/record_io.h"

namespace common {

using Creation = platform::Directory::Creation;

DoorFileUpdate::DoorFileUpdate(platform::Directory &files, std::string name, Writes writes, Undo undo)
    : files_(files), name_(std::move(name)), writes_(writes), undo_(undo)
{
}

bool DoorFileUpdate::open(Creation creation)
{
    // Each open starts the update afresh.
    failed_ = false;
    // A file made gets the door's letter case; an existing one is found in
    // any.
    const std::string name = creation == Creation::exclusive ? createdName(files_, name_) : name_;
    platform::Opened opened = files_.open(name, creation, writes_);
    if (!opened)
        return fail(opened.failure);
    file_ = std::move(opened.file);
    created_ = creation == Creation::exclusive;
    return true;
}

bool DoorFileUpdate::openOrCreate()
{
    if (open(Creation::none))
        return true;
    const platform::FileFailure openFailure = failure_;
    if (open(Creation::exclusive))
        return true;
    // A file that is there and would not open is the failure: the create
    // never takes its place, and why it would not open is the reason.
    if (openFailure.error != ENOENT) {
        failure_ = openFailure;
        return false;
    }
    // Two runs may both have found the file missing; the one whose create
    // comes second finds the other's file and takes it.
    if (failure_.error != EEXIST)
        return false;
    return open(Creation::none);
}

bool DoorFileUpdate::openExisting()
{
    return open(Creation::none);
}

bool DoorFileUpdate::fail(const platform::FileFailure &failure)
{
    if (!failed_)
        failure_ = failure;
    failed_ = true;
    return false;
}

bool DoorFileUpdate::writeRecord(std::int64_t index, std::string_view bytes)
{
    return write(index * static_cast<std::int64_t>(bytes.size()), bytes);
}

bool DoorFileUpdate::append(std::string_view text)
{
    if (!takeSizeBefore())
        return false;
    return file_->append(text) || fail(file_->failure());
}

bool DoorFileUpdate::takeSizeBefore()
{
    if (failed_)
        return false;
    if (sizeBefore_ < 0 && (sizeBefore_ = file_->size()) < 0)
        return fail(file_->failure());
    return true;
}

bool DoorFileUpdate::keepCovered(std::int64_t offset, std::size_t length)
{
    if (offset >= sizeBefore_ || length == 0)
        return true;
    const auto inside =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(length), sizeBefore_ - offset));
    Covered covered{offset, std::string(inside, '\0')};
    const std::int64_t got = file_->readAt(offset, covered.bytes.data(), inside);
    if (got < 0)
        return fail(file_->failure());
    // The file shrank since its size was taken: another writer is at work.
    if (got != static_cast<std::int64_t>(inside))
        return fail({"read", name_, EIO});
    covered_.push_back(std::move(covered));
    return true;
}

bool DoorFileUpdate::write(std::int64_t offset, std::string_view bytes)
{
    if (!takeSizeBefore() || !keepCovered(offset, bytes.size()))
        return false;
    return file_->writeAt(offset, bytes) || fail(file_->failure());
}

bool DoorFileUpdate::commit()
{
    if (!failed_) {
        if (!file_->sync()) {
            fail(file_->failure());
        } else {
            const bool closed = file_->close();
            if (closed) {
                file_.reset();
                // A file made here has its name on the disk before anything
                // that counts on it is written (main.dat after a new base).
                if (!created_)
                    return true;
                if (const auto failure = files_.sync()) {
                    fail(*failure);
                    rollBack();
                    return false;
                }
                return true;
            }
            // The close lost what was written; it is put back through an
            // open of its own.
            fail(file_->failure());
            file_.reset();
        }
    }
    rollBack();
    return false;
}

void DoorFileUpdate::rollBack()
{
    if (rolledBack_)
        return;
    rolledBack_ = true;
    if (undo_ == Undo::byJournal) {
        closeAndRelease(file_);
        return;
    }
    if (created_) {
        // Gone from the disk too, so that no power loss brings back a file
        // that was never finished.
        closeAndRelease(file_);
        (void)files_.remove(name_);
        (void)files_.sync();
        return;
    }
    if (sizeBefore_ >= 0) {
        if (!file_)
            file_ = files_.open(name_, Creation::none).file;
        if (file_)
            putBack(*file_);
    }
    closeAndRelease(file_);
}

void DoorFileUpdate::putBack(platform::File &file)
{
    // Cut back to the old end, then the covered bytes written back latest
    // first, so that the file's own are the ones that stay; a failure here
    // changes nothing, as the run ends with status 1 all the same.
    (void)file.truncate(sizeBefore_);
    for (auto it = covered_.rbegin(); it != covered_.rend(); ++it)
        (void)file.writeAt(it->offset, it->bytes);
    (void)file.sync();
}

} // namespace common
