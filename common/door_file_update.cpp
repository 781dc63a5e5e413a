#include "common/door_file_update.h"

#include <algorithm>
#include <utility>

#include "common/record_io.h"

namespace common {

DoorFileUpdate::DoorFileUpdate(platform::Directory &files, std::string name, Writes writes)
    : files_(files), name_(std::move(name)), writes_(writes)
{
}

bool DoorFileUpdate::openOrCreate()
{
    // Two runs may both find the file missing; the one whose create comes
    // second finds the other's file and takes it. Only a file that was
    // missing at the open is looked for again: one that was there and would
    // not open is the failure, as it always was.
    const bool existed = files_.exists(name_);
    if (openExisting() || createNew())
        return true;
    return !existed && openExisting();
}

bool DoorFileUpdate::openExisting()
{
    file_ = writes_ == Writes::atEnd ? files_.openAppend(name_) : files_.openExisting(name_);
    return file_ != nullptr;
}

bool DoorFileUpdate::createNew()
{
    file_ = writes_ == Writes::atEnd ? files_.createAppend(name_) : files_.createNew(name_);
    created_ = file_ != nullptr;
    return created_;
}

bool DoorFileUpdate::writeRecord(std::int64_t index, std::string_view bytes)
{
    return write(index * static_cast<std::int64_t>(bytes.size()), bytes);
}

bool DoorFileUpdate::append(std::string_view text)
{
    if (!takeSizeBefore())
        return false;
    if (writes_ == Writes::atEnd) {
        if (!file_->append(text))
            failed_ = true;
        return !failed_;
    }
    const std::int64_t end = file_->size();
    if (end < 0) {
        failed_ = true;
        return false;
    }
    return write(end, text);
}

bool DoorFileUpdate::takeSizeBefore()
{
    if (!failed_ && sizeBefore_ < 0 && (sizeBefore_ = file_->size()) < 0)
        failed_ = true;
    return !failed_;
}

bool DoorFileUpdate::keepCovered(std::int64_t offset, std::size_t length)
{
    if (offset >= sizeBefore_ || length == 0)
        return true;
    const auto inside =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(length), sizeBefore_ - offset));
    Covered covered{offset, std::string(inside, '\0')};
    if (file_->readAt(offset, covered.bytes.data(), inside) != static_cast<std::int64_t>(inside)) {
        failed_ = true;
        return false;
    }
    covered_.push_back(std::move(covered));
    return true;
}

bool DoorFileUpdate::write(std::int64_t offset, std::string_view bytes)
{
    if (takeSizeBefore() && keepCovered(offset, bytes.size()) && !file_->writeAt(offset, bytes))
        failed_ = true;
    return !failed_;
}

bool DoorFileUpdate::commit()
{
    if (!failed_ && file_->sync()) {
        const bool closed = file_->close();
        file_.reset();
        if (closed)
            return true;
        // The close lost what was written; it is put back through an open
        // of its own.
    }
    rollBack();
    return false;
}

void DoorFileUpdate::rollBack()
{
    if (rolledBack_)
        return;
    rolledBack_ = true;
    if (created_) {
        closeAndRelease(file_);
        files_.remove(name_);
        return;
    }
    if (sizeBefore_ >= 0) {
        if (!file_)
            file_ = files_.openExisting(name_);
        if (file_)
            putBack(*file_);
    }
    closeAndRelease(file_);
}

void DoorFileUpdate::putBack(platform::File &file)
{
    // The old end first: what a torn append or a record past the end left
    // goes. Then the bytes that writes inside the old file covered, latest
    // first, so that the oldest, the file's own, are the ones that stay.
    // (An append of another writer that came in after the failed one would
    // go too; one run at a time per directory rules that out.) Nothing more
    // can be done when one of these fails: the run ends with status 1 all
    // the same.
    (void)file.truncate(sizeBefore_);
    for (auto it = covered_.rbegin(); it != covered_.rend(); ++it)
        (void)file.writeAt(it->offset, it->bytes);
    (void)file.sync();
}

} // namespace common
