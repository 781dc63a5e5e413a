#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/directory_changes.h"
#include "platform/directory.h"

namespace common {

// A directory that hands every operation to `real` and notes what it
// changed there, for the report of a run that did change the directory:
// the lists PreviewDirectory gives of a run that would, taking what a name
// finds before and after a change from `real`.
class RecordingDirectory : public platform::Directory {
public:
    explicit RecordingDirectory(platform::Directory &real) : real_(real) {}

    platform::Opened open(std::string_view name, Creation creation, Writes writes = Writes::atAnyPlace) override;
    std::optional<platform::FileFailure> remove(std::string_view name) override;
    std::optional<platform::FileFailure> replace(std::string_view from, std::string_view to) override;
    std::optional<platform::FileFailure> createWhole(std::string_view name, std::string_view bytes) override;
    std::optional<platform::FileFailure> sync() override { return real_.sync(); }
    std::string location() const override { return real_.location(); }

    std::vector<std::optional<platform::Entry>> entriesOf(const std::vector<std::string> &names) override
    {
        return real_.entriesOf(names);
    }
    std::vector<std::vector<std::string>> spellingsOf(const std::vector<std::string> &names) override
    {
        return real_.spellingsOf(names);
    }

    // What the run has done to `real` so far.
    DirectoryChanges changes() const { return list_.changes(); }

private:
    friend class RecordedFile;

    std::optional<platform::Entry> entryNow(std::string_view name);
    // Before the first change to `name`: what it finds now.
    void meet(std::string_view name);
    void noteWritten(const std::string &name);

    platform::Directory &real_;
    ChangeList list_;
};

} // namespace common
