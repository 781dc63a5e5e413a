// KSLIFT20 stopped by SIGTERM or SIGHUP while it converts: it ends by the
// signal once the file it is writing is whole, says on standard error that
// the upgrade is not complete, and the next run finishes it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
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
    e2e::TerminalProgram started =
        e2e::startOnTerminal(directory.path(), e2e::ksliftPath(), "@1996-03-05 14:07:00 x10", scratch.file("stderr"));

    StoppedRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(run.sawCopy = directory.has("user.cpy")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(started.pid, signal);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(started.screen, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the program's side is closed
    }
    run.status = e2e::waitForEnd(started);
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
