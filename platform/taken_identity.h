#pragma once

#include <string>

namespace platform {

// The account whose identity a run started by root took: the owner of the
// door directory. What the run could not do, it could not do as this
// account, and the sysop, who is root, has to be told so.
struct TakenIdentity {
    std::string account;   // "bbs", or "uid 4242" for an owner without an account
    std::string directory; // the directory's absolute path
};

} // namespace platform
