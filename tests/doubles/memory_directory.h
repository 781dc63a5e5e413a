#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/directory_questions.h"

namespace testing_doubles {

// The operations a fault can be put on.
// An append counts as a write. `link` is the step that gives a file made
// whole its name; `syncDirectory` the flush of the directory itself (its
// name is ".").
// What a stopped operation throws: the program ends there, as a kill or a
// power loss would end it, with nothing after it run.
struct Stopped {};

enum class Op { open, create, size, read, write, sync, close, remove, rename, truncate, link, syncDirectory };

// An in-memory current directory with the real one's rules (case-insensitive
// lookup, create-only-when-missing, rename over), able to fail any chosen
// operation on any chosen file, to stop a program at its k-th operation,
// and to lose what was not flushed: a file's bytes since its last sync,
// and the names created, renamed or removed since the directory's last.
class MemoryDirectory : public platform::Directory, public platform::DirectoryQuestions {
public:
    // What a name can stand for; only a regular file is a door file.
    enum class Kind { regular, fifo, device, socket, directory };

    struct Entry {
        std::string data;
        std::string durable; // what survives a power loss: the last sync
        Kind kind = Kind::regular;
        // Which file this is, and how many times its bytes have changed:
        // the double's inode and times.
        std::uint64_t serial = 0;
        std::uint64_t changes = 0;
    };

    // Contents, by exact name; put() makes them durable, name and bytes.
    void put(const std::string &name, std::string bytes);
    std::optional<std::string> get(const std::string &name) const;
    bool has(const std::string &name) const { return entries_.count(name) != 0; }
    std::vector<std::string> names() const;
    // Every file's bytes by name; entries that are not regular files left out.
    std::map<std::string, std::string> contents() const;
    void erase(const std::string &name)
    {
        entries_.erase(name);
        durableEntries_.erase(name);
    }

    // Makes `op` on the file `name` (as the program names it, lower case)
    // fail, after `skip` successful ones, `times` times (-1: always).
    void failOn(Op op, const std::string &name, int skip = 0, int times = -1);
    void clearFaults()
    {
        faults_.clear();
        partialWrites_.clear();
    }

    // Called before every operation; a test may throw from it to stop the
    // program there. Counted in operationCount().
    std::function<void(Op, const std::string &)> beforeOperation;
    long operationCount() const { return operations_; }
    // The `k`th operation from now (1: the next) throws Stopped instead of
    // running, once.
    void stopBeforeOperation(long k) { stopAt_ = operations_ + k; }

    // Power loss: every name goes back to the directory's last flush, and
    // every file to what was last flushed of it.
    void loseUnflushed();

    platform::Opened open(std::string_view name, Creation creation, Writes writes = Writes::atAnyPlace) override;
    std::optional<platform::FileFailure> remove(std::string_view name) override;
    std::optional<platform::FileFailure> replace(std::string_view from, std::string_view to) override;
    std::optional<platform::FileFailure> createWhole(std::string_view name, std::string_view bytes) override;
    std::optional<platform::FileFailure> sync() override;
    std::string location() const override { return "/memory/door"; }
    // As a lookup of each name; no operation is counted.
    std::vector<std::optional<platform::Entry>> entriesOf(const std::vector<std::string> &names) override;
    std::vector<std::vector<std::string>> spellingsOf(const std::vector<std::string> &names) override;

    // Refused while a create fault on `name` is pending (the fault is not
    // used up).
    std::optional<int> changeRefused(std::string_view name) override;
    // Never: a file that may not be written is one whose open fails, which
    // a preview's read-only open meets too.
    std::optional<int> writeRefused(std::string_view) override { return std::nullopt; }

    // Places a FIFO, device, socket or directory under `name` (exact).
    void putSpecial(const std::string &name, Kind kind);
    std::optional<Kind> kindOf(const std::string &name) const;

    // The write (or append) on `name`, after `skip` whole ones, stores only
    // its first `keep` bytes and then fails, as a disk that fills up does;
    // `times` such writes (-1: every one).
    void failWritePartWay(const std::string &name, std::size_t keep, int skip = 0, int times = 1);
    // For the open files: how many bytes of this write reach the file
    // before it fails, when it is to fail part-way.
    std::optional<std::size_t> partOfWrite(const std::string &name);

    // For the open files: true when the operation is to fail.
    bool fails(Op op, const std::string &name);

    // The system error a fault gives (errno), as the real directory would.
    int faultError = EIO;

private:
    struct Fault {
        Op op;
        std::string name;
        int skip;
        int times;
    };

    // The stored name that `name` means: its lower-case form, or the first
    // name in byte order that differs from it only in letter case; a
    // temporary made afresh, its lower-case form only.
    std::optional<std::string> resolve(std::string_view name) const;
    std::shared_ptr<Entry> newEntry();
    platform::Opened openEntry(const std::string &name, std::shared_ptr<Entry> entry, Writes writes);
    platform::Opened openStored(std::string_view name, Writes writes);
    platform::Opened createMissing(std::string_view name, Writes writes);
    platform::Opened createTruncated(std::string_view name, Writes writes);

    struct PartialWrite {
        std::string name;
        std::size_t keep;
        int skip;
        int times;
    };
    std::vector<PartialWrite> partialWrites_;

    // The names as the directory's last flush left them on the disk.
    void flushNames() { durableEntries_ = entries_; }

    std::map<std::string, std::shared_ptr<Entry>> entries_;
    // The lower-case names of the temporaries made afresh.
    std::set<std::string> ownTemporaries_;
    std::map<std::string, std::shared_ptr<Entry>> durableEntries_;
    std::vector<Fault> faults_;
    long operations_ = 0;
    long stopAt_ = 0;
    std::uint64_t lastSerial_ = 0;
};

} // namespace testing_doubles
