#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A file operation that failed: what was being done ("open", "create",
// "read", "write", "rename"), the file's name as the program gave it, and
// the system's error number (0 when the system named none).
struct FileFailure {
    std::string operation;
    std::string name;
    int error = 0;
};

// What tells one state of a file from another without reading it: which
// file it is (device, inode), its size and its modification and change
// times. While the identity stays the same the content is taken as
// unchanged, to the resolution of the file system's times.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const FileIdentity &) const = default;
};

// An open file of the door's directory. Every call reports whether it
// worked; after a failure, failure() says which operation failed and why,
// taken where it failed, so that the reason travels with it to whoever
// gives up on the file.
class File {
public:
    virtual ~File() = default;
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // Size in bytes, or -1 when it cannot be taken.
    virtual std::int64_t size() = 0;
    // Reads up to `length` bytes at `offset` into `buffer`. Gives the count
    // read (short or 0 at the end of the file) or -1 on an I/O error.
    virtual std::int64_t readAt(std::int64_t offset, char *buffer, std::size_t length) = 0;
    // Writes all of `bytes` at `offset`, or reports false. A file opened to
    // write at its end only (Directory::Writes::atEnd) refuses it.
    virtual bool writeAt(std::int64_t offset, std::string_view bytes) = 0;
    // Adds all of `bytes` at the end of a file opened to write at its end,
    // wherever another writer has moved that end meanwhile; false when not
    // all of them were written (part may be).
    virtual bool append(std::string_view bytes) = 0;
    // Sets the file's size to `size` bytes and drops what lay past it, as
    // when a write that failed is taken back.
    virtual bool truncate(std::int64_t size) = 0;
    // The file's identity now, or nothing when it cannot be told, in which
    // case the owner cache reuses nothing it read from the file before.
    virtual std::optional<FileIdentity> identity() = 0;
    // Flushes the file's data to the disk.
    virtual bool sync() = 0;
    // Closes the file; false when data written earlier may be lost.
    virtual bool close() = 0;

    // The last operation that failed on this file, and why.
    const FileFailure &failure() const { return failure_; }

protected:
    explicit File(std::string name) : failure_{{}, std::move(name), 0} {}
    // Notes that `operation` failed for `error` and gives false, so that an
    // implementation can `return failed("write", errno);`.
    bool failed(const char *operation, int error)
    {
        failure_.operation = operation;
        failure_.error = error;
        return false;
    }

private:
    FileFailure failure_;
};

// The outcome of opening a file: the open file, or why there is none.
struct Opened {
    std::unique_ptr<File> file;
    FileFailure failure;

    explicit operator bool() const { return file != nullptr; }
    File *operator->() const { return file.get(); }
    File &operator*() const { return *file; }
};

// What a name finds in the directory, by Directory's letter-case rule.
struct Entry {
    // Only a regular file is a door file; a directory is never removed
    // (unlink(2) refuses it); `other` is a FIFO, device, socket or link.
    enum class Kind { regular, directory, other };
    std::string name; // as the directory spells it (MAIN.DAT)
    Kind kind = Kind::regular;
};

// The current directory. Names are the lower-case names of the layouts;
// when that name does not exist, an existing file whose name differs only
// in letter case is used instead. A file created gets the name as given
// (common::createdName chooses it in the door's letter case); a temporary
// made afresh, the lower-case name.
// Only regular files are door files: a name that finds a FIFO, a device, a
// socket or a directory cannot be opened, and nothing is created over it.
// What a change would meet, without making it, a preview asks of
// DirectoryQuestions instead.
class Directory {
public:
    enum class Creation {
        none,      // an existing file only, never created
        exclusive, // a new file only, where no file of the name exists in any letter case
        // created afresh under its lower-case name, the only one it has (a
        // file of another spelling is another file): one left there is
        // removed first, by its name, so that a link put under it is never
        // written through (temporary files only)
        truncating,
    };
    enum class Writes {
        atAnyPlace,
        atEnd, // in append mode: another writer's lines are never overwritten
        never, // read only, for a run that changes nothing: every write refused; existing files only
    };

    virtual ~Directory() = default;

    // Opens `name` for reading and writing; on failure, no file and why.
    virtual Opened open(std::string_view name, Creation creation, Writes writes = Writes::atAnyPlace) = 0;
    // Deletes `name`, by the letter-case rule; gives why not (ENOENT when
    // nothing has the name), or nothing when it is gone.
    virtual std::optional<FileFailure> remove(std::string_view name) = 0;
    // Renames `from` over `to` in one step (the old `to` goes with it) and
    // flushes the directory. The result keeps the mode and owner of the
    // file it replaces. Gives why not, or nothing when it is done.
    virtual std::optional<FileFailure> replace(std::string_view from, std::string_view to) = 0;
    // Creates `name` holding exactly `bytes`, flushed, so that it is never
    // seen under its name empty or part-written, and flushes the directory,
    // so that the name is on the disk when this returns. Refused (EEXIST)
    // where a file of that name exists in any letter case. Gives why not,
    // or nothing when it is done.
    virtual std::optional<FileFailure> createWhole(std::string_view name, std::string_view bytes) = 0;
    // Flushes the directory itself: every name created, renamed or removed
    // so far is on the disk when this returns. Gives why not, or nothing.
    virtual std::optional<FileFailure> sync() = 0;
    // The directory's absolute path, for messages to the sysop; the path it
    // was given when that cannot be told.
    virtual std::string location() const = 0;

    // The entry each of `names` finds now, or nothing where no entry of
    // that name exists in any letter case; from one listing of the
    // directory where that is cheaper than looking up each name. Where the
    // directory cannot be listed, a name only the listing would find is
    // given as not there.
    virtual std::vector<std::optional<Entry>> entriesOf(const std::vector<std::string> &names) = 0;
    // For each of `names`, from one listing, every entry whose name differs
    // from it only in letter case, the one the rule finds among them,
    // sorted: more than one when a door holds both main.dat and MAIN.DAT.
    // None when the directory cannot be listed.
    virtual std::vector<std::vector<std::string>> spellingsOf(const std::vector<std::string> &names) = 0;
};

// Whether `name` finds an entry of any kind, by the letter-case rule.
inline bool exists(Directory &files, std::string_view name)
{
    return files.entriesOf({std::string(name)}).at(0).has_value();
}

} // namespace platform
