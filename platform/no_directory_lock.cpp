/*
 * Supplies the lock for hosts that have none: one shared object without state, whose every try
 * succeeds, so it keeps no two runs apart.
 */
#include "platform/directory_lock.h"

namespace platform {

namespace {

class NoDirectoryLock : public DirectoryLock {
public:
    Attempt tryTake() override { return Attempt::taken; }
    void release() override {}
    std::string where() const override { return "."; }
    std::string reason() const override { return {}; }
};

} // namespace

DirectoryLock &noDirectoryLock()
{
    static NoDirectoryLock none;
    return none;
}

} // namespace platform
