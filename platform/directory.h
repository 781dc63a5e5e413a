#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// --- Identity (performance work) ---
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
// --- end identity ---

// An open file of the door's directory. Every call reports whether it
// worked; callers decide what a failure means for their operation.
class File {
public:
    virtual ~File() = default;

    // Size in bytes, or -1 when it cannot be taken.
    virtual std::int64_t size() = 0;
    // Reads up to `length` bytes at `offset` into `buffer`. Gives the count
    // read (short or 0 at the end of the file) or -1 on an I/O error.
    virtual std::int64_t readAt(std::int64_t offset, char *buffer, std::size_t length) = 0;
    // Writes all of `bytes` at `offset`, or reports false.
    virtual bool writeAt(std::int64_t offset, std::string_view bytes) = 0;
    // Flushes the file's data to the disk.
    virtual bool sync() = 0;
    // Closes the file; false when data written earlier may be lost.
    virtual bool close() = 0;

    // --- Appends and cutting back ---
    // Adds all of `bytes` at the end of a file opened for appending (see
    // Directory::openAppend), wherever another writer has moved that end
    // meanwhile; false when not all of them were written (part may be).
    // writeAt fails on such a file: its writes go only to the end.
    virtual bool append(std::string_view bytes) = 0;
    // Sets the size to `size` bytes: what lay past it is gone. Cuts a
    // failed append back off the file.
    virtual bool truncate(std::int64_t size) = 0;
    // --- end appends and cutting back ---

    // --- Identity and early write-back (performance work) ---
    // The file's identity now; empty when it cannot be told, and then
    // nothing read from the file earlier may be reused.
    virtual std::optional<FileIdentity> identity() { return std::nullopt; }
    // Starts writing `length` bytes from `offset` to the disk without
    // waiting for them, so that the sync at the end has little left to do.
    // False when the system reports that written data was lost.
    virtual bool startWriteBack(std::int64_t offset, std::int64_t length)
    {
        (void)offset;
        (void)length;
        return true;
    }
    // --- end identity and early write-back ---
};

// --- Failure reasons (command-line work) ---
// A file operation that failed: what the program was doing ("open",
// "write", "read", "create", "rename"), the file's name as the program
// gave it, and the system's error number.
struct FileFailure {
    std::string operation;
    std::string name;
    int error = 0;
};
// --- end of failure reasons ---

// The current directory. Names are the lower-case names of the layouts;
// when that name does not exist, an existing file whose name differs only
// in letter case is used instead. Files created get the lower-case name.
// Only regular files are door files: a name that finds a FIFO, a device, a
// socket or a directory cannot be opened, and nothing is created over it.
class Directory {
public:
    virtual ~Directory() = default;

    // Opens an existing file for reading and writing, never creating it.
    // nullptr when it cannot be opened.
    virtual std::unique_ptr<File> openExisting(std::string_view name) = 0;
    // Creates the file only when no file of that name (in any letter case)
    // exists. nullptr when it exists or cannot be created.
    virtual std::unique_ptr<File> createNew(std::string_view name) = 0;
    // Creates the file, truncating an existing one (temporary files only).
    virtual std::unique_ptr<File> createTruncated(std::string_view name) = 0;
    virtual bool exists(std::string_view name) = 0;
    virtual bool remove(std::string_view name) = 0;
    // Renames `from` over `to` in one step (the old `to` goes with it) and
    // flushes the directory. The result keeps the mode and owner of the
    // file it replaces.
    virtual bool replace(std::string_view from, std::string_view to) = 0;

    // --- Appends ---
    // Opens an existing file for appending (File::append), never creating
    // it. nullptr when it cannot be opened.
    virtual std::unique_ptr<File> openAppend(std::string_view name) = 0;
    // Creates the file for appending, only when no file of that name (in
    // any letter case) exists. nullptr when it exists or cannot be created.
    virtual std::unique_ptr<File> createAppend(std::string_view name) = 0;
    // --- end appends ---

    // --- Failure reasons and previews (command-line work) ---
    // The last failed operation, for a directory that keeps a record of
    // them (RecordingDirectory); empty otherwise.
    virtual std::optional<FileFailure> lastFailure() const { return std::nullopt; }
    // Whether a file could now be created in, or deleted from, this
    // directory, without doing either; errno says why not. For previews.
    virtual bool couldChange(std::string_view name)
    {
        (void)name;
        return true;
    }
    // The directory's absolute path, for messages to the sysop.
    virtual std::string location() const { return "."; }
    // --- end of failure reasons and previews ---

    // --- Sweeping (performance work) ---
    // Removes each of `names` that exists, in the order given, each by
    // remove()'s letter-case rule; every outcome is ignored. A directory
    // that can list its names once does so instead of looking up each.
    virtual void removeEach(const std::vector<std::string> &names)
    {
        for (const std::string &name : names)
            remove(name);
    }
    // --- end sweeping ---
};

} // namespace platform
