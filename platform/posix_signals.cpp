#include "platform/posix_signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <unistd.h>

#include "platform/posix_write_all.h"

namespace platform {

namespace {

// A signal handler reaches the run only through these. One run holds
// them at a time (the PosixSignals of its host).
volatile std::sig_atomic_t heldDepth = 0;
volatile std::sig_atomic_t pendingSignal = 0;
TerminalRestore *restoreOnEnd = nullptr;
std::terminate_handler previousTerminate = nullptr;
// The end note, prepared whole with its line end: the handler reads the
// length, and only a length of 0 is ever seen while the text changes.
constexpr std::size_t noteCapacity = 512;
char noteText[noteCapacity];
volatile std::sig_atomic_t noteLength = 0;

// Async-signal-safe calls only: this also runs inside the handler.
[[noreturn]] void endBySignal(int signal) noexcept
{
    if (restoreOnEnd != nullptr)
        restoreOnEnd->restoreAll();
    // After the screen, so that the note starts on a line of its own.
    const std::sig_atomic_t length = noteLength;
    if (length > 0)
        writeAllTo(2, std::string_view(noteText, static_cast<std::size_t>(length)));
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // The default action of SIGTERM and SIGHUP ends the process; this is
    // only reached if something blocked it after all.
    ::_exit(128 + signal);
}

extern "C" void onTermination(int signal)
{
    if (heldDepth > 0) {
        // The first signal is the one the program ends by.
        if (pendingSignal == 0)
            pendingSignal = signal;
        return;
    }
    endBySignal(signal);
}

// An escaping exception ends the program too; the terminal comes back.
void onTerminate()
{
    if (restoreOnEnd != nullptr)
        restoreOnEnd->restoreAll();
    std::abort();
}

bool catchUnlessIgnored(int signal)
{
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
        return false;
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    // Neither signal interrupts the other's handler.
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    action.sa_flags = SA_RESTART;
    return ::sigaction(signal, &action, nullptr) == 0;
}

void setDisposition(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

} // namespace

PosixSignals::PosixSignals(TerminalRestore &restore)
{
    heldDepth = 0;
    pendingSignal = 0;
    noteLength = 0;
    restoreOnEnd = &restore;
    previousTerminate = std::set_terminate(onTerminate);
    setDisposition(SIGPIPE, SIG_IGN);
    caughtTerm_ = catchUnlessIgnored(SIGTERM);
    caughtHup_ = catchUnlessIgnored(SIGHUP);
}

PosixSignals::~PosixSignals()
{
    if (caughtTerm_)
        setDisposition(SIGTERM, SIG_DFL);
    if (caughtHup_)
        setDisposition(SIGHUP, SIG_DFL);
    std::set_terminate(previousTerminate);
    restoreOnEnd = nullptr;
    noteLength = 0;
}

void PosixSignals::switchOffBreak()
{
    setDisposition(SIGINT, SIG_IGN);
    setDisposition(SIGQUIT, SIG_IGN);
}

void PosixSignals::holdTermination()
{
    heldDepth = heldDepth + 1;
}

void PosixSignals::setEndNote(std::string_view line)
{
    noteLength = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (line.empty())
        return;
    // A note longer than the buffer is cut; its line end is kept.
    const std::size_t length = std::min(line.size(), noteCapacity - 1);
    std::memcpy(noteText, line.data(), length);
    noteText[length] = '\n';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    noteLength = static_cast<std::sig_atomic_t>(length + 1);
}

void PosixSignals::releaseTermination()
{
    if (heldDepth > 0)
        heldDepth = heldDepth - 1;
    // The handler sees a depth of 0 from here on and acts itself, so a
    // signal recorded before this point is acted on here.
    if (heldDepth == 0 && pendingSignal != 0)
        endBySignal(pendingSignal);
}

} // namespace platform
