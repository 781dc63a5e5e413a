#pragma once

#include <string>

namespace platform {

// An exclusive hold on the door directory itself, so that one run at a time
// works on its files. Nothing is added to the directory for it.
class DirectoryLock {
public:
    enum class Attempt {
        taken,  // this run holds the directory now
        held,   // another run holds it
        failed, // it cannot be locked at all (see reason())
    };

    virtual ~DirectoryLock() = default;
    // One try, without waiting. Taking a lock already taken is a no-op.
    virtual Attempt tryTake() = 0;
    virtual void release() = 0;
    // The directory as the sysop knows it, for messages.
    virtual std::string where() const = 0;
    // Why the last try failed, in the system's words.
    virtual std::string reason() const = 0;
};

// For hosts that have nothing to lock: every try takes it.
DirectoryLock &noDirectoryLock();

} // namespace platform
