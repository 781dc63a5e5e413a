#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/taken_identity.h"

namespace platform {

// Started as root in a directory that another account owns, the programs
// do their work as that account, so that nothing it placed there (a link
// to a file of root's) is followed with root's rights and whatever they
// create or replace is the board's own. Root in a root-owned directory that
// another account may write (by its mode or its ACL, or as a member of a
// group that may) is refused: whoever may write there could place such
// links. Root in a directory that only root may write works as root.
//
// Called before any door file is touched. Gives either the reason for
// refusing to run (to follow the program's name on standard error), or the
// identity taken, if one was.
struct IdentityOutcome {
    std::optional<std::string> refusal;
    std::optional<TakenIdentity> taken;
};
IdentityOutcome takeDirectoryOwnersIdentity(const std::string &folder = ".");
// The same for a run that reads files of several directories (ksdump's
// arguments): all of them must have one owner, since the identity is taken
// once, and each that is root's must be root's alone.
IdentityOutcome takeDirectoriesOwnersIdentity(const std::vector<std::string> &folders);

} // namespace platform
