#pragma once

#include "platform/posix_terminal_restore.h"
#include "platform/signals.h"

namespace platform {

// The signals of one run. Made once: it ignores SIGPIPE, and SIGTERM and
// SIGHUP end the program by the signal itself, after the terminal has
// been restored, except inside a critical section, where they are held
// until the outermost section is left. A signal the program was started
// with ignored (nohup) stays ignored. The end note, when one is set, goes
// to standard error before the program ends by the signal.
class PosixSignals : public Signals {
public:
    // `restore` says what to put back on the terminal; it must outlive
    // this object.
    explicit PosixSignals(TerminalRestore &restore);
    ~PosixSignals() override;
    PosixSignals(const PosixSignals &) = delete;
    PosixSignals &operator=(const PosixSignals &) = delete;

    void switchOffBreak() override;
    void holdTermination() override;
    void releaseTermination() override;
    // Written with write(2) alone, by the handler or when the outermost
    // section is left, after the terminal has been restored.
    void setEndNote(std::string_view line) override;

private:
    bool caughtTerm_ = false;
    bool caughtHup_ = false;
};

} // namespace platform
