#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/directory.h"

namespace kslift {

// A new file written whole under a temporary name, flushed to disk and then
// renamed over the file it replaces, which goes in the same step. Until
// commit() succeeds the old file is untouched; a failed commit removes the
// temporary file again, and so does discard() after a failed write.
// Nothing happens in the destructor, so a run stopped half-way leaves the
// directory exactly as it stood.
class ReplacementFile {
public:
    ReplacementFile(platform::Directory &files, std::string temporaryName, std::string targetName);

    // Creates the temporary file afresh; one left from an earlier run goes
    // first, by its name, so nothing a link there points at is written.
    bool create();
    // Writes `records`, records of `recordSize` bytes, from record `first`
    // on. What has been written is sent on to the disk every few MiB, so
    // that commit() has little left to wait for.
    bool writeRecords(std::int64_t first, std::size_t recordSize, std::string_view records);
    // Flushes, closes and renames over the target; on failure the file is
    // discarded and the target stays as it was.
    bool commit();
    // Closes and removes the temporary file.
    void discard();

    // Why the replacement failed, once it has.
    const platform::FileFailure &failure() const { return failure_; }

private:
    bool fail(const platform::FileFailure &failure);

    platform::Directory &files_;
    std::string temporaryName_;
    std::string targetName_;
    std::unique_ptr<platform::File> file_;
    platform::FileFailure failure_;
};

} // namespace kslift
