#pragma once

#include <string>

#include "platform/directory_lock.h"

namespace platform {

// flock(2) on the directory itself: released when the run ends however it
// ends, since the kernel drops it with the last descriptor. Two runs on one
// directory, whatever their names for it, meet on the same lock.
class PosixDirectoryLock : public DirectoryLock {
public:
    explicit PosixDirectoryLock(std::string folder = ".");
    ~PosixDirectoryLock() override;
    PosixDirectoryLock(const PosixDirectoryLock &) = delete;
    PosixDirectoryLock &operator=(const PosixDirectoryLock &) = delete;

    Attempt tryTake() override;
    void release() override;
    std::string where() const override;
    std::string reason() const override { return reason_; }

private:
    std::string folder_;
    int fd_ = -1;
    std::string reason_;
};

} // namespace platform
