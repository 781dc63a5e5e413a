#include "platform/posix_host.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "platform/posix_clock.h"
#include "platform/posix_directory.h"
#include "platform/posix_directory_lock.h"
#include "platform/posix_door_path.h"
#include "platform/posix_redirected_console.h"
#include "platform/posix_signals.h"
#include "platform/posix_stream_keyboard.h"
#include "platform/posix_terminal_console.h"
#include "platform/posix_terminal_keyboard.h"
#include "platform/posix_terminal_restore.h"

namespace platform {

namespace {

// A closed 0, 1 or 2 would be the first descriptor handed out, and a data
// file opened on it would become the console.
void openClosedStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

std::unique_ptr<Console> makeConsole(TerminalRestore &restore)
{
    if (::isatty(1))
        return std::make_unique<TerminalConsole>(1, 2, &restore, TerminalConsole::Output::held);
    return std::make_unique<RedirectedConsole>(1, 2);
}

std::unique_ptr<Keyboard> makeKeyboard(Console &console, TerminalRestore &restore)
{
    if (::isatty(0))
        return std::make_unique<TerminalKeyboard>(0, console, restore);
    return std::make_unique<StreamKeyboard>(0, console);
}

} // namespace

// The parts that need nothing of each other's making. Destroyed in
// reverse order of declaration, so the keys' modes come back while the
// signal handlers can still do it too.
struct PosixHost::Parts {
    Parts(ClockSetting setting, YearWindow years) : clock(setting, years) {}

    TerminalRestore restore;
    PosixSignals signals{restore};
    std::unique_ptr<Console> console = makeConsole(restore);
    std::unique_ptr<Keyboard> keyboard = makeKeyboard(*console, restore);
    PosixClock clock;
    PosixDirectory files;
    PosixDirectoryLock lock;
    Host host{*console, *keyboard, clock, files, files, signals, lock};
};

namespace {

// Moves into the door's directory `directory`, reached by walkDoorPath.
// Gives why it could not, or how another account could change its path.
IdentityOutcome enterDirectory(const std::string &directory, std::optional<std::string> &pathWriter)
{
    const DoorPath door = walkDoorPath(directory);
    if (door.fd < 0)
        return {"cannot open " + directory + " (" + door.problem + "); nothing done", std::nullopt};
    const bool entered = ::fchdir(door.fd) == 0;
    const int error = errno;
    ::close(door.fd);
    if (!entered)
        return {"cannot enter " + directory + " (" + std::strerror(error) + "); nothing done", std::nullopt};
    pathWriter = door.other;
    return {};
}

} // namespace

PosixHost::PosixHost(ClockUse clock, const std::optional<std::string> &directory)
{
    // In this order: the console's descriptors are real before anything
    // is opened, the clock's setting is read before anything is done for
    // it, and root's identity is given up before any door file or the
    // console is touched.
    openClosedStandardDescriptors();
    ClockSetting setting;
    YearWindow years;
    if (clock == ClockUse::board) {
        ClockSettingRead read = readClockSettingFromEnvironment();
        YearWindowRead window = readYearWindowFromEnvironment();
        if (read.setting)
            setting = *read.setting;
        else
            clockProblem_ = std::move(read.problem);
        if (window.window)
            years = *window.window;
        else if (!clockProblem_)
            clockProblem_ = std::move(window.problem);
    }
    if (!clockProblem_) {
        std::optional<std::string> pathWriter;
        if (directory)
            identity_ = enterDirectory(*directory, pathWriter);
        else if (::geteuid() == 0)
            pathWriter = currentPathWriter();
        if (!identity_.refusal)
            identity_ = takeDirectoryOwnersIdentity(".", pathWriter);
    }
    parts_ = std::make_unique<Parts>(setting, years);
}

PosixHost::~PosixHost()
{
    // Already done when the program went through runProgram; finishing
    // again writes nothing.
    parts_->console->finish();
}

Host &PosixHost::host()
{
    return parts_->host;
}

const std::optional<std::string> &PosixHost::startRefusal() const
{
    return identity_.refusal;
}

bool PosixHost::keepsRoot() const
{
    return !identity_.refusal && ::geteuid() == 0;
}

const std::optional<TakenIdentity> &PosixHost::takenIdentity() const
{
    return identity_.taken;
}

const std::optional<std::string> &PosixHost::clockProblem() const
{
    return clockProblem_;
}

} // namespace platform
