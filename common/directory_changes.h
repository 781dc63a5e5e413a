#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"

namespace common {

// What a run did, or would do, to the names of a directory, each list in
// the order of the lower-case names. A name is given as the directory
// spelled it before the run (MAIN.DAT), a created one as it was created.
struct DirectoryChanges {
    std::vector<std::string> changed;
    std::vector<std::string> created;
    std::vector<std::string> deleted;
    // Names a removal passed over because a directory stands there.
    std::vector<std::string> notDeleted;

    bool operator==(const DirectoryChanges &) const = default;
};

// Collects DirectoryChanges from the operations as they are made. A file
// created and removed again in the same run (a journal) leaves nothing; a
// file removed and made anew counts as changed.
class ChangeList {
public:
    // Whether `name` has been met yet; before() is to be told first.
    bool knows(std::string_view name) const;
    // What `name` found before the run's first change to it.
    void before(std::string_view name, const std::optional<platform::Entry> &entry);
    // The name holds a file now, with changed bytes.
    void written(std::string_view name);
    void removed(std::string_view name);
    // A removal met a directory and passed it over.
    void passedOver(std::string_view name);

    DirectoryChanges changes() const;

private:
    struct Name {
        std::optional<platform::Entry> before;
        bool present = false;
        bool written = false;
        bool passedOver = false;
        // How a file made by the run is spelled (LOG.TXT in an upper-case
        // door).
        std::string madeAs;
    };
    Name &at(std::string_view name);

    std::map<std::string, Name> names_;
};

} // namespace common
