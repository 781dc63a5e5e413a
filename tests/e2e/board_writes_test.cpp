// The built KSWEEP20 with a board writing beside it: strace holds the
// night's flush of log.txt, the removal's first step, for two seconds, and
// while it waits a second writer adds a message, rewrites the area's record
// or adds a line of its own. The board's bytes survive every such night,
// and none of them ends with status 0 having lost any.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/sample_night.h"

namespace {

const char *const strace = "/usr/bin/strace";
const std::string chatCornerLine = "Chat Corner  removed on 03/05/96 due to inactivity.\r\n";

// The night under strace, its first fsync of log.txt (the removal line's)
// delayed, and failed too when `error` is set.
e2e::RunOptions delayedLogFlush(const e2e::TempDir &dir, const std::string &error)
{
    return e2e::ksweepUnderStrace({"-qq", "-o", "/dev/null", "-P", dir.file("log.txt"), "-e", "trace=fsync", "-e",
                                   "inject=fsync:delay_enter=2000000" + error + ":when=1"},
                                  "@1996-03-05 14:07:00");
}

// Writes `bytes` into `name` at `at`, or at its end (O_APPEND) when `at`
// is negative, as the board does.
void boardWrites(const e2e::TempDir &dir, const std::string &name, long at, const std::string &bytes)
{
    const int fd = ::open(dir.file(name).c_str(), O_WRONLY | (at < 0 ? O_APPEND : 0));
    ASSERT_GE(fd, 0) << name;
    const ssize_t written = at < 0 ? ::write(fd, bytes.data(), bytes.size())
                                   : ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
    EXPECT_EQ(written, static_cast<ssize_t>(bytes.size())) << name;
    ::close(fd);
}

// Runs the night; once log.txt shows the removal line (the night now waits
// in the delayed flush), the board writes.
e2e::RunResult nightWithBoard(const e2e::TempDir &dir, const std::string &error, const std::string &name, long at,
                              const std::string &bytes)
{
    std::atomic<bool> wrote = false;
    std::thread board([&] {
        for (int tries = 0; tries < 4000; ++tries) {
            if (dir.get("log.txt").value_or("").find(chatCornerLine) != std::string::npos) {
                boardWrites(dir, name, at, bytes);
                wrote = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const e2e::RunResult result = e2e::runIn(dir.path(), strace, delayedLogFlush(dir, error));
    board.join();
    EXPECT_TRUE(wrote) << "the board never saw the removal line";
    return result;
}

// A message of the board's own: a record of the base's size, recognisable.
std::string boardMessage()
{
    std::string record(1220, '\0');
    const std::string from = "The Board";
    record[0] = static_cast<char>(from.size());
    record.replace(1, from.size(), from);
    return record;
}

} // namespace

TEST(BoardWrites, TheBoardsBytesSurviveANightItWritesBeside)
{
    if (::access(strace, X_OK) != 0)
        GTEST_SKIP() << "needs strace";
    const std::string message = boardMessage();
    const std::string line = "the board's own line\r\n";
    const struct {
        const char *what;
        std::string error;
        const char *file;
        long at;
        std::string bytes;
        int status;
        std::string told;
    } cases[] = {
        {"a message added to the area's base", "", "msga.dat", -1, message, 0,
         "KSWEEP20: Chat Corner (area a) is not freed: the board wrote to msga.dat while the night ran"},
        // Byte 64 of the record is the low byte of the message counter.
        {"the area's record rewritten, its counter raised", "", "main.dat", 64, std::string(1, '\x30'), 0,
         "KSWEEP20: Chat Corner (area a) is not freed: the board wrote to main.dat while the night ran"},
        {"a line added to log.txt, then the flush fails", ":error=EIO", "log.txt", -1, line, 1,
         "log.txt has changed since"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        e2e::TempDir dir;
        e2e::writeSampleNightDoor(dir);
        const std::string base = *dir.get("msga.dat");
        const std::string main = *dir.get("main.dat");

        const e2e::RunResult night = nightWithBoard(dir, c.error, c.file, c.at, c.bytes);
        EXPECT_EQ(night.status, c.status) << night.err;
        EXPECT_NE(night.err.find(c.told), std::string::npos) << night.err;
        const std::string log = dir.get("log.txt").value_or("");
        if (c.status == 0) {
            // The area stays in use, the night freed the others.
            EXPECT_EQ(log.find(chatCornerLine), std::string::npos) << log;
            EXPECT_NE(log.find("Retro Gaming  removed on"), std::string::npos) << log;
            EXPECT_FALSE(dir.get("ksweep.jnl"));
        } else {
            EXPECT_NE(log.find(chatCornerLine + line), std::string::npos) << log;
            EXPECT_TRUE(dir.get("ksweep.jnl"));
        }
        if (std::string(c.file) == "msga.dat") {
            EXPECT_EQ(dir.get("msga.dat"), base + message);
        }
        if (std::string(c.file) == "main.dat") {
            std::string raised = main;
            raised[64] = '\x30';
            EXPECT_EQ(dir.get("main.dat")->substr(0, 66), raised.substr(0, 66));
        }
    }
}
