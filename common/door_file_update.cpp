#include "common/door_file_update.h"

#include <utility>

#include "common/record_io.h"

namespace common {

DoorFileUpdate::DoorFileUpdate(platform::Directory &files, std::string name) : files_(files), name_(std::move(name)) {}

bool DoorFileUpdate::openOrCreate()
{
    return openExisting() || createNew();
}

bool DoorFileUpdate::openExisting()
{
    file_ = files_.openExisting(name_);
    return file_ != nullptr;
}

bool DoorFileUpdate::createNew()
{
    file_ = files_.createNew(name_);
    created_ = file_ != nullptr;
    return created_;
}

bool DoorFileUpdate::writeRecord(std::int64_t index, std::string_view bytes)
{
    return write(index * static_cast<std::int64_t>(bytes.size()), bytes);
}

bool DoorFileUpdate::append(std::string_view text)
{
    const std::int64_t end = failed_ ? -1 : file_->size();
    if (end < 0) {
        failed_ = true;
        return false;
    }
    return write(end, text);
}

bool DoorFileUpdate::write(std::int64_t offset, std::string_view bytes)
{
    if (!failed_ && !file_->writeAt(offset, bytes))
        failed_ = true;
    return !failed_;
}

bool DoorFileUpdate::commit()
{
    // Closed even after a failed write, so that the handle never outlives
    // the update.
    if (finishAndRelease(file_) && !failed_)
        return true;
    if (created_)
        files_.remove(name_);
    return false;
}

void DoorFileUpdate::rollBack()
{
    closeAndRelease(file_);
    if (created_)
        files_.remove(name_);
}

} // namespace common
