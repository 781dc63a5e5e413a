/*
 * Mixed case such as Main.dat, or no main.dat entry, leaves the given name as it is.
 */
#include "common/created_name.h"

#include "platform/letter_case.h"

namespace common {

std::string createdName(platform::Directory &files, std::string_view name)
{
    const auto door = files.entriesOf({"main.dat"}).at(0);
    if (door && door->name == platform::uppered("main.dat"))
        return platform::uppered(name);
    return std::string(name);
}

} // namespace common
