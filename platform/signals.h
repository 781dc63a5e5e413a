#pragma once

#include <string_view>

namespace platform {

// The Ctrl-Break switch and the critical sections in which termination
// signals wait until a data file is complete.
class Signals {
public:
    virtual ~Signals() = default;
    // Interrupt and quit no longer stop the run.
    virtual void switchOffBreak() = 0;
    // Sections nest, and a termination asked for inside acts when the
    // outermost one is left.
    virtual void holdTermination() = 0;
    virtual void releaseTermination() = 0;
    // The line for standard error when termination ends the program from
    // now on (what that leaves undone); empty for none, as at the start.
    virtual void setEndNote(std::string_view line) = 0;
};

// Holds termination signals for the lifetime of the object.
class CriticalSection {
public:
    explicit CriticalSection(Signals &signals) : signals_(signals) { signals_.holdTermination(); }
    ~CriticalSection() { signals_.releaseTermination(); }
    CriticalSection(const CriticalSection &) = delete;
    CriticalSection &operator=(const CriticalSection &) = delete;

private:
    Signals &signals_;
};

} // namespace platform
