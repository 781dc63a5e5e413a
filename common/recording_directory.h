#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/directory_changes.h"
#include "platform/directory.h"

namespace common {

// A directory that hands every operation to `real` and notes what it
// changed there, for the report of a run that did change the directory:
// the lists PreviewDirectory gives of a run that would. `probe` answers
// for `real` what a name finds, before and after a change.
class RecordingDirectory : public platform::Directory, public platform::ChangeProbe {
public:
    RecordingDirectory(platform::Directory &real, platform::ChangeProbe &probe) : real_(real), probe_(probe) {}

    platform::Opened open(std::string_view name, Creation creation, Writes writes = Writes::atAnyPlace) override;
    bool exists(std::string_view name) override { return real_.exists(name); }
    std::optional<platform::FileFailure> remove(std::string_view name) override;
    std::optional<platform::FileFailure> replace(std::string_view from, std::string_view to) override;
    std::optional<platform::FileFailure> createWhole(std::string_view name, std::string_view bytes) override;
    std::optional<platform::FileFailure> sync() override { return real_.sync(); }
    // Through the real directory's own, with one lookup of the names
    // before and one after.
    void removeEach(const std::vector<std::string> &names) override;
    std::string location() const override { return real_.location(); }

    bool couldChange(std::string_view name) override { return probe_.couldChange(name); }
    bool couldWrite(std::string_view name) override { return probe_.couldWrite(name); }
    std::vector<std::optional<platform::Entry>> entriesOf(const std::vector<std::string> &names) override
    {
        return probe_.entriesOf(names);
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
    platform::ChangeProbe &probe_;
    ChangeList list_;
};

} // namespace common
