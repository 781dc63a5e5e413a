#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/directory.h"

namespace common {

// A directory that reads through to `real` and keeps every change in
// memory: creates, writes, deletes and renames reach no file of `real`.
// Opening goes to the real file (read and write, as the real run would),
// so what cannot be opened fails here too, for the same reason; a create
// or a delete fails where `probe` says that `real` could not make it.
class PreviewDirectory : public platform::Directory, public platform::ChangeProbe {
public:
    PreviewDirectory(platform::Directory &real, platform::ChangeProbe &probe) : real_(real), probe_(probe) {}

    platform::Opened open(std::string_view name, Creation creation, Writes writes = Writes::atAnyPlace) override;
    bool exists(std::string_view name) override;
    bool remove(std::string_view name) override;
    std::optional<platform::FileFailure> replace(std::string_view from, std::string_view to) override;
    std::optional<platform::FileFailure> createWhole(std::string_view name, std::string_view bytes) override;
    // Nothing to flush: no name of `real` changes.
    std::optional<platform::FileFailure> sync() override { return std::nullopt; }
    std::string location() const override { return real_.location(); }
    // The sweep removes through remove(), name by name, as Directory does:
    // every deletion stays in memory.

    bool couldChange(std::string_view name) override { return probe_.couldChange(name); }

    // What a run over this directory would have done to `real`, by the
    // lower-case names, each list sorted.
    struct Changes {
        std::vector<std::string> changed;
        std::vector<std::string> created;
        std::vector<std::string> deleted;
    };
    Changes changes() const;

    // What a file changed in memory holds now, by any file's lower-case name.
    struct Shadow {
        bool inReal = false;  // the file existed in `real` when first touched
        bool present = false; // the file exists in the preview
        bool written = false;
        // The preview's bytes; null while they are still the real file's.
        std::shared_ptr<std::string> data;
    };

private:
    std::shared_ptr<Shadow> shadowOf(const std::string &key);
    platform::Opened opened(std::string_view name, Writes writes);
    platform::Opened created(std::string_view name, bool truncate);
    // The whole content the preview shows for `key`; false on a read error.
    bool contentOf(const std::string &key, std::string_view name, std::string &out);

    platform::Directory &real_;
    platform::ChangeProbe &probe_;
    std::map<std::string, std::shared_ptr<Shadow>> shadows_;
};

} // namespace common
