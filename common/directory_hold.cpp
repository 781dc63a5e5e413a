/*
 * Takes the directory's lock on construction and gives it back on destruction, trying again at a
 * fixed interval while another run holds it. The destructor releases only what the constructor
 * really took.
 */
#include "common/directory_hold.h"

#include "common/program_end.h"

namespace common {

DirectoryHold::DirectoryHold(platform::Host &host, ProgramMessages &messages) : host_(host)
{
    using Attempt = platform::DirectoryLock::Attempt;
    platform::DirectoryLock &lock = host.lock;
    const std::string &name = messages.program;
    Attempt attempt = lock.tryTake();
    if (attempt == Attempt::held) {
        host.console.writeError(name + ": another run holds " + lock.where() + "; waiting up to 60 seconds",
                                platform::Severity::notice);
        // The waits go through the clock, so that a test need not sleep.
        for (int waited = 0; attempt == Attempt::held && waited < waitMilliseconds; waited += retryMilliseconds) {
            // At 500 ms a wait, 60000 ms allow 120 more attempts after the first.
            platform::wait(host, retryMilliseconds);
            attempt = lock.tryTake();
        }
        if (attempt == Attempt::held)
            endProgram(1, name + ": another run still holds " + lock.where() + " after 60 seconds; nothing done");
    }
    // Tested after the waiting, because a retry can also turn from held to failed.
    if (attempt == Attempt::failed) {
        messages.warn(name + ": cannot lock " + lock.where() + " (" + lock.reason() +
                      "); going on without guarding against a second run");
        return;
    }
    // Not reached after a failed attempt, so no lock is released that was never taken.
    taken_ = true;
}

DirectoryHold::~DirectoryHold()
{
    if (taken_)
        host_.lock.release();
}

} // namespace common
