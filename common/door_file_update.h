#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/directory.h"

namespace common {

// One change to a door file in place, the door's own files being written
// where they lie (whole-file replacement is the upgrade's ReplacementFile).
// The calling sequence is always:
//
//   DoorFileUpdate update(files, "maint.dat");
//   if (!update.openOrCreate())      // or openExisting() / createNew()
//       ...nothing was touched...
//   update.file()                    // reads, if the change needs any
//   update.writeRecord(0, bytes);    // or append(text); any number of them
//   if (!update.commit())            // flush to disk, close
//       ...the change did not reach the disk...
//
// or rollBack() instead of commit() when the caller gives up before writing
// (after a failed read, say). A failed commit rolls back by itself. Rolling
// back closes the file and removes it again when this update created it,
// so that no empty or torn file is left behind where none stood; a file
// that existed keeps whatever of the change reached it.
//
// After the first failed write the later ones are not tried, and commit()
// reports the failure. Nothing happens in the destructor: a run stopped
// half-way leaves the directory as it stood at that moment.
//
// How the file is opened, what a failed write leaves in an existing file
// and what a lost race for a create means are decided here alone.
class DoorFileUpdate {
public:
    DoorFileUpdate(platform::Directory &files, std::string name);

    // Opens the existing file, or creates it when it cannot be opened.
    bool openOrCreate();
    // Opens the existing file only.
    bool openExisting();
    // Creates the file only when none of that name exists.
    bool createNew();

    bool created() const { return created_; }
    platform::File &file() { return *file_; }

    // Writes `bytes` as record `index` (records of bytes.size()).
    bool writeRecord(std::int64_t index, std::string_view bytes);
    // Writes `text` at the end of the file.
    bool append(std::string_view text);

    // Flushes and closes; false, and rolled back, when that or an earlier
    // write failed.
    bool commit();
    void rollBack();

private:
    bool write(std::int64_t offset, std::string_view bytes);

    platform::Directory &files_;
    std::string name_;
    std::unique_ptr<platform::File> file_;
    bool created_ = false;
    bool failed_ = false;
};

} // namespace common
