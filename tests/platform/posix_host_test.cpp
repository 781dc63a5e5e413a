// The host as main() builds it, in forked children with chosen standard
// descriptors.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_host.h"
#include "tests/platform/child_process.h"
#include "tests/platform/pipe.h"
#include "tests/platform/pseudo_terminal.h"

namespace {

using platform_tests::report;
using platform_tests::runInChild;

// Compares st_rdev, the number of the device a node stands for, so the path a descriptor was
// opened by does not matter. A closed descriptor fails fstat and gives false.
bool isDevNull(int fd)
{
    struct stat open {};
    struct stat null {};
    return ::fstat(fd, &open) == 0 && ::stat("/dev/null", &null) == 0 && open.st_rdev == null.st_rdev &&
           S_ISCHR(open.st_mode);
}

TEST(PosixHost, ClosedStandardDescriptorsAreOpenedOnDevNull)
{
    // The child closes its own copies, so the test runner keeps its output; the verdict travels
    // over `out`.
    const auto end = runInChild([](int out) {
        ::close(0);
        ::close(1);
        ::close(2);
        platform::PosixHost posix;
        if (isDevNull(0) && isDevNull(1) && isDevNull(2))
            report(out, "on /dev/null");
        posix.host().console.write("goes nowhere");
    });
    EXPECT_EQ(end.report, "on /dev/null");
    EXPECT_EQ(end.exitStatus, 0);
}

// Standard output goes to `fd`; the child's host writes one coloured line
// and a half, then ends.
void writeScreen(int fd)
{
    ::dup2(fd, 1);
    // Built after dup2, so descriptor 1 is already the terminal or the pipe when the host starts.
    platform::PosixHost posix;
    platform::Console &console = posix.host().console;
    console.setColour(14);
    console.write("\xC4 Done");
    console.lineEnd();
    // No lineEnd follows, yet both expected texts end this line: that happens as the host goes out
    // of scope.
    console.write("half");
}

TEST(PosixHost, TerminalOutputGetsEscapesAndRedirectedOutputPlainLines)
{
    platform_tests::PseudoTerminal pty;
    runInChild([&pty](int) { writeScreen(pty.terminal()); });
    // Colour 14 becomes 93, byte C4 becomes U+2500, and the colours are reset last.
    EXPECT_EQ(pty.shown(), "\x1b[93m\u2500 Done\r\nhalf\r\n\x1b[0m");

    platform_tests::Pipe pipe;
    runInChild([&pipe](int) { writeScreen(pipe.writeEnd()); });
    EXPECT_EQ(pipe.drain(), "\u2500 Done\nhalf\n");
}

} // namespace
