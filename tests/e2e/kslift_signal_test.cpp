// KSLIFT20 stopped by SIGTERM or SIGHUP while it converts: it ends by the
// signal once the file it is writing is whole, says on standard error that
// the upgrade is not complete, and the next run finishes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/e2e/program_runner.h"
#include "tools/layout/generated_door.h"

namespace {

struct StoppedRun {
    int status = -1;
    std::string err;
    bool sawCopy = false;
};

// Runs KSLIFT20 in `directory` on a terminal that is not read until
// user.cpy exists, then sends `signal` and reads the terminal to the end.
// A terminal nobody reads holds the program in its counter's writes, so the
// signal always comes while user.dat is being converted, however fast the
// machine is.
StoppedRun stopWhileConverting(const e2e::TempDir &directory, int signal)
{
    e2e::TempDir scratch;
    const std::string errPath = scratch.file("stderr");
    int screen = -1;
    int terminal = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&screen, &terminal, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    const std::string program = e2e::ksliftPath();
    // As runIn gives them to a program built with AddressSanitizer.
    const char *given = std::getenv("ASAN_OPTIONS");
    const std::string asan = (given != nullptr && *given != '\0' ? std::string(given) + ":" : std::string()) +
                             "verify_asan_link_order=0:allocator_release_to_os_interval_ms=-1";
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(screen);
        ::setsid();
        ::ioctl(terminal, TIOCSCTTY, 0);
        ::dup2(terminal, 0);
        ::dup2(terminal, 1);
        if (terminal > 2)
            ::close(terminal);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || ::dup2(err, 2) < 0 || ::chdir(directory.path().c_str()) != 0)
            _exit(126);
        ::setenv("FAKETIME", "@1996-03-05 14:07:00 x10", 1);
        ::setenv("LD_PRELOAD", e2e::faketimeLibrary().c_str(), 1);
        e2e::clearFaketimeLeftoversOfThisProcess();
        ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    ::close(terminal);

    StoppedRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(run.sawCopy = directory.has("user.cpy")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, signal);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(screen, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the program's side is closed
    }
    ::close(screen);
    int status = 0;
    ::waitpid(pid, &status, 0);
    e2e::removeFaketimeLeftovers(); // the signal left libfaketime's state
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = scratch.get("stderr").value_or("");
    return run;
}

} // namespace

TEST(KsliftSignal, StoppedWhileConvertingItSaysSoAndTheNextRunFinishes)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        e2e::TempDir dir;
        door_layout::GeneratedDoor door;
        door.layout = door_layout::GeneratedDoor::Layout::previous;
        // Far more counter output than a terminal holds unread.
        door.users = 20000;
        door.messages = 50;
        door_layout::writeGeneratedDoor(dir.path(), door);
        const std::string previousMain = *dir.get("main.dat");

        const StoppedRun stopped = stopWhileConverting(dir, signal);
        ASSERT_TRUE(stopped.sawCopy);
        EXPECT_EQ(stopped.status, 128 + signal);
        EXPECT_EQ(stopped.err, "KSLIFT20: stopped before the upgrade was complete; running KSLIFT20 again "
                               "finishes it\n");
        // user.dat was whole before the signal acted; nothing after it began.
        EXPECT_EQ(dir.get("user.dat")->size(), 20000u * 105);
        EXPECT_FALSE(dir.has("user.cpy"));
        EXPECT_EQ(dir.get("main.dat"), previousMain);
        EXPECT_EQ(dir.get("msga.dat")->size(), 50u * 1189);

        const e2e::RunResult again = e2e::runIn(dir.path(), e2e::ksliftPath());
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.err, "");
        EXPECT_NE(again.out.find("        Finished."), std::string::npos) << again.out;
        EXPECT_EQ(dir.get("main.dat")->size(), 16u * 66);
        EXPECT_EQ(dir.get("msga.dat")->size(), 50u * 1220);
        EXPECT_EQ(dir.get("user.dat")->size(), 20000u * 105);
    }
}
