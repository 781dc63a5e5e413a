#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"

namespace common {

// One change to a door file in place, the door's own files being written
// where they lie (whole-file replacement is the upgrade's ReplacementFile).
// The calling sequence is always:
//
//   DoorFileUpdate update(files, "maint.dat");
//   if (!update.openOrCreate())      // or openExisting()
//       ...nothing was touched; update.failure() says why...
//   update.file()                    // reads, if the change needs any
//   update.writeRecord(0, bytes);    // or append(text) (atEnd); any number
//   if (!update.commit())            // flush to disk, close
//       ...the change did not reach the disk; update.failure() says why...
//
// or rollBack() instead of commit() when the caller gives up before writing
// (after a failed read, say), or has only read. A failed commit rolls back
// by itself. Rolling back removes the file again when this update created
// it, so that no empty or torn file is left behind where none stood; a file
// that existed is put back as it was before the first write: cut back to
// its old size, the bytes the writes covered written back, and flushed.
// Only a file that cannot even be written back (the disk refuses the very
// bytes it held) keeps what of the change reached it.
//
// After the first failed write the later ones are not tried, and commit()
// reports the failure. failure() is the first failure met, taken where it
// happened, before the roll-back made calls of its own. Nothing happens in
// the destructor: a run stopped half-way leaves the directory as it stood
// at that moment.
//
// A caller that keeps a journal of its writes (the removal) takes bytes
// back through that journal alone, which proves each byte its own first:
// with Undo::byJournal a failure only closes the file, and nothing is cut,
// written back or removed here, where another writer's bytes could go too.
//
// How the file is opened, what a failed write leaves in an existing file
// and what a lost race for a create means are decided here alone.
class DoorFileUpdate {
public:
    using Writes = platform::Directory::Writes;
    enum class Undo { byUpdate, byJournal };

    // `writes`: atAnyPlace for writeRecord() only; atEnd for append() only,
    // in append mode, so that another writer's lines are never overwritten.
    DoorFileUpdate(platform::Directory &files, std::string name, Writes writes = Writes::atAnyPlace,
                   Undo undo = Undo::byUpdate);

    // Opens the existing file, or creates it when there is none. A create
    // that finds the file another run made since the open takes that file.
    bool openOrCreate();
    // Opens the existing file only.
    bool openExisting();

    bool created() const { return created_; }
    platform::File &file() { return *file_; }

    // Writes `bytes` as record `index` (records of bytes.size()).
    bool writeRecord(std::int64_t index, std::string_view bytes);
    // Writes `text` at the end of a file opened atEnd; one opened atAnyPlace
    // refuses it, as its File does.
    bool append(std::string_view text);

    // Flushes and closes, and for a file it created flushes the directory
    // too; false, and rolled back, when that or an earlier write failed.
    bool commit();
    void rollBack();

    // Why the update failed, once it has.
    const platform::FileFailure &failure() const { return failure_; }

private:
    // What a write covered of the file as it was, to be written back.
    struct Covered {
        std::int64_t offset;
        std::string bytes;
    };

    bool open(platform::Directory::Creation creation);
    // Keeps the first failure: the one that decided the outcome.
    bool fail(const platform::FileFailure &failure);
    // The size before the first write, taken once.
    bool takeSizeBefore();
    // Keeps what a write at `offset` is about to cover of the old file.
    bool keepCovered(std::int64_t offset, std::size_t length);
    bool write(std::int64_t offset, std::string_view bytes);
    void putBack(platform::File &file);

    platform::Directory &files_;
    std::string name_;
    Writes writes_;
    Undo undo_;
    std::unique_ptr<platform::File> file_;
    bool created_ = false;
    bool failed_ = false;
    bool rolledBack_ = false;
    platform::FileFailure failure_;
    std::int64_t sizeBefore_ = -1; // -1 until the first write
    std::vector<Covered> covered_;
};

} // namespace common
