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
//
// Root keeps root only where, besides, the path that leads to the folder
// cannot be changed by another account (`pathWriter` says how it can, see
// posix_door_path.h), and on a file system that root mounted: on one that
// another account mounted (FUSE, or any mount that `mountInfo`, as
// /proc/self/mountinfo, shows with a user_id= other than 0), that account
// decides what every file looks like, so the run takes its identity, or is
// refused where the mounting account cannot be told.
IdentityOutcome takeDirectoryOwnersIdentity(const std::string &folder = ".",
                                            const std::optional<std::string> &pathWriter = std::nullopt,
                                            const std::string &mountInfo = "/proc/self/mountinfo");
// The same for a run that reads files of several directories (ksdump's
// arguments): all of them must have one owner, since the identity is taken
// once, and each that is root's must be root's alone.
// `pathWriter`: how another account could change the path to one of them.
IdentityOutcome takeDirectoriesOwnersIdentity(const std::vector<std::string> &folders,
                                              const std::optional<std::string> &pathWriter = std::nullopt);

} // namespace platform
