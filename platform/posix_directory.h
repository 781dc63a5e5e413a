#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/directory.h"
#include "platform/directory_questions.h"
#include "platform/posix_calls.h"

namespace platform {

// The door's directory on a case-sensitive file system: a name the
// programs use (lower case) finds a file of the same name in any letter
// case, and what they create gets the lower-case name. Where the file
// system cannot make a file without a name, createWhole makes it under a
// temporary name first; one left by a stopped run goes at the first change.
class PosixDirectory : public Directory, public DirectoryQuestions {
public:
    // `folder` is the directory the names are relative to; `calls` the
    // system calls that change it.
    explicit PosixDirectory(std::string folder = ".", std::shared_ptr<const PosixCalls> calls = realPosixCalls());

    Opened open(std::string_view name, Creation creation, Writes writes = Writes::atAnyPlace) override;
    std::optional<FileFailure> remove(std::string_view name) override;
    std::optional<FileFailure> replace(std::string_view from, std::string_view to) override;
    std::optional<FileFailure> createWhole(std::string_view name, std::string_view bytes) override;
    std::optional<FileFailure> sync() override;
    std::string location() const override;
    std::vector<std::optional<Entry>> entriesOf(const std::vector<std::string> &names) override;
    std::vector<std::vector<std::string>> spellingsOf(const std::vector<std::string> &names) override;

    std::optional<int> changeRefused(std::string_view name) override;
    std::optional<int> writeRefused(std::string_view name) override;

    // The name of the existing file that `name` means: the lower-case name
    // when it exists, otherwise the first in byte order of the names that
    // differ from it only in ASCII letter case. A temporary this directory
    // made afresh has its lower-case name only.
    std::optional<std::string> resolve(std::string_view name) const;

private:
    std::string pathOf(const std::string &name) const;
    // Removes, before the first change this directory makes, the named
    // temporary of createWhole that a stopped run left.
    void dropStaleTemporary();
    Opened openFound(std::string_view name, const std::string &found, int flags, Writes writes) const;
    // Creates `spelled` exclusively, as the file the program calls `name`.
    Opened createFresh(std::string_view name, const std::string &spelled, int flags, Writes writes) const;
    // Makes a file the programs created belong to the directory's owner
    // when running as root, so that the board can write it.
    void giveToDirectoryOwner(int fd) const;
    // Writes and flushes `bytes` into the new file `fd`; errno on failure.
    bool fill(int fd, std::string_view bytes) const;
    // The last step of createWhole: the whole file `fd` (or the named
    // temporary `temporary`) given the name `target`. errno on failure.
    bool linkAnonymous(int fd, const std::string &target) const;
    bool linkNamed(const std::string &temporary, const std::string &target) const;
    bool syncDirectory() const;
    // What a create whose name is still to reach the disk gives.
    std::optional<FileFailure> nameFlushed(const std::string &name) const;

    std::string folder_;
    std::shared_ptr<const PosixCalls> calls_;
    bool staleTemporaryDropped_ = false;
    // The temporaries opened afresh (Creation::truncating), by their
    // lower-case names.
    std::unordered_set<std::string> ownTemporaries_;
    // The spelling a listing found for each name asked, other than its
    // lower-case one. Used again only while it is still there and the
    // lower-case name is not, so that a door of capitals is listed once;
    // what is missing is always listed for afresh, since the board may
    // have made it since.
    mutable std::unordered_map<std::string, std::string> listedSpellings_;
};

} // namespace platform
