#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/directory_changes.h"
#include "platform/directory.h"
#include "platform/directory_questions.h"

namespace common {

// A directory that reads through to `real` and keeps every change in
// memory: creates, writes, deletes and renames reach no file of `real`.
// Of a real file it keeps only what was written over it (WrittenRanges:
// the ranges, its size, a truncation); only a file it makes itself is held
// whole, and a night makes small ones (log.txt, a settings file, a notice,
// its journal). Opening goes to the real file read only, so an account
// that may only read the door can preview the night; what cannot be opened
// fails here too, for the same reason, and so does an open for writing
// where `questions` says that the night's account could not write the
// file. A create or a delete fails where `questions` says that it could
// not make it, and a directory under a name is never deleted, as unlink(2)
// refuses it.
class PreviewDirectory : public platform::Directory {
public:
    PreviewDirectory(platform::Directory &real, platform::DirectoryQuestions &questions);
    ~PreviewDirectory() override;

    platform::Opened open(std::string_view name, Creation creation, Writes writes = Writes::atAnyPlace) override;
    std::optional<platform::FileFailure> remove(std::string_view name) override;
    std::optional<platform::FileFailure> replace(std::string_view from, std::string_view to) override;
    std::optional<platform::FileFailure> createWhole(std::string_view name, std::string_view bytes) override;
    // Nothing to flush: no name of `real` changes.
    std::optional<platform::FileFailure> sync() override { return std::nullopt; }
    std::string location() const override { return real_.location(); }

    // The entries as the preview now shows them.
    std::vector<std::optional<platform::Entry>> entriesOf(const std::vector<std::string> &names) override;
    // The real directory's: the night makes no second spelling of a name.
    std::vector<std::vector<std::string>> spellingsOf(const std::vector<std::string> &names) override
    {
        return real_.spellingsOf(names);
    }

    // What a run over this directory would have done to `real`.
    DirectoryChanges changes() const { return list_.changes(); }

    // What one name holds in the preview.
    struct Shadow;

private:
    friend class PreviewFile;

    std::shared_ptr<Shadow> shadowOf(std::string_view name);
    std::shared_ptr<Shadow> madeFromNothing(std::string_view name);
    platform::Opened opened(std::string_view name, Writes writes);
    platform::Opened created(std::string_view name, bool truncate);
    // A write through a file of the preview, noted under the name that
    // holds the file now; none when no name does (removed), as a write to
    // an unlinked file shows in no listing.
    void noteWritten(const Shadow &shadow);

    platform::Directory &real_;
    platform::DirectoryQuestions &questions_;
    // By lower-case name: every name the run has met.
    std::map<std::string, std::shared_ptr<Shadow>> shadows_;
    ChangeList list_;
};

} // namespace common
