/*
 * Builds a file's successor beside it and swaps the two by a rename. create() must have succeeded
 * before records are written, and commit() or discard() then ends the work; both let go of the
 * open file, so nothing can be written afterwards. Each step that fails keeps its reason for
 * failure().
 */
#include "kslift/replacement_file.h"

#include <utility>

#include "common/record_io.h"

namespace kslift {

ReplacementFile::ReplacementFile(platform::Directory &files, std::string temporaryName, std::string targetName)
    : files_(files), temporaryName_(std::move(temporaryName)), targetName_(std::move(targetName))
{
}

bool ReplacementFile::fail(const platform::FileFailure &failure)
{
    failure_ = failure;
    return false;
}

bool ReplacementFile::create()
{
    platform::Opened made = files_.open(temporaryName_, platform::Directory::Creation::truncating);
    if (!made)
        return fail(made.failure);
    file_ = std::move(made.file);
    return true;
}

bool ReplacementFile::writeRecords(std::int64_t first, std::size_t recordSize, std::string_view records)
{
    // The file starts the disk on what it has written every few megabytes.
    const std::int64_t offset = first * static_cast<std::int64_t>(recordSize);
    if (!file_->writeAt(offset, records))
        return fail(file_->failure());
    return true;
}

bool ReplacementFile::commit()
{
    const bool finished = common::finishWritten(*file_);
    // The reason is copied before the reset below, which destroys the file object holding it.
    if (!finished)
        fail(file_->failure());
    file_.reset();
    if (finished) {
        const auto renamed = files_.replace(temporaryName_, targetName_);
        // An empty result means the rename succeeded; the temporary name is then gone and needs no
        // removal.
        if (!renamed)
            return true;
        fail(*renamed);
    }
    (void)files_.remove(temporaryName_);
    return false;
}

void ReplacementFile::discard()
{
    common::closeAndRelease(file_);
    (void)files_.remove(temporaryName_);
}

} // namespace kslift
