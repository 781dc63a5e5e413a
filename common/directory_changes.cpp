/*
 * Keeps one entry per name under its lower-case key, so that MAIN.DAT and main.dat are one file,
 * and at the end compares how each name stood before the run with how it stands now. A name must
 * go through before() ahead of its first change, or an existing file would be listed as created.
 */
#include "common/directory_changes.h"

#include "platform/letter_case.h"

namespace common {

bool ChangeList::knows(std::string_view name) const
{
    return names_.count(platform::lowered(name)) != 0;
}

ChangeList::Name &ChangeList::at(std::string_view name)
{
    return names_[platform::lowered(name)];
}

void ChangeList::before(std::string_view name, const std::optional<platform::Entry> &entry)
{
    Name &known = at(name);
    known.before = entry;
    known.present = entry.has_value();
}

void ChangeList::written(std::string_view name)
{
    Name &known = at(name);
    // Runs again when a created file was removed and made anew, so the latest spelling is kept.
    if (!known.before && !known.present)
        known.madeAs = std::string(name);
    known.present = true;
    known.written = true;
}

void ChangeList::removed(std::string_view name)
{
    Name &known = at(name);
    known.present = false;
    known.written = false;
}

void ChangeList::passedOver(std::string_view name)
{
    at(name).passedOver = true;
}

DirectoryChanges ChangeList::changes() const
{
    DirectoryChanges out;
    for (const auto &[key, name] : names_) {
        if (name.before && !name.present)
            out.deleted.push_back(name.before->name);
        else if (!name.before && name.present)
            out.created.push_back(name.madeAs.empty() ? key : name.madeAs);
        else if (name.before && name.present && name.written)
            out.changed.push_back(name.before->name);
        // Stands outside the chain above, so a name can appear here and in another list too.
        if (name.passedOver && name.before)
            out.notDeleted.push_back(name.before->name);
    }
    return out;
}

} // namespace common
