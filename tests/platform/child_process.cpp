/*
 * Runs test code in a forked child and collects what it reported through a pipe and how it ended,
 * so that a body may exit or die by a signal without taking the test program with it.
 */
#include "tests/platform/child_process.h"

#include <cstring>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/pipe.h"

namespace platform_tests {

ChildEnd runInChild(const std::function<void(int report)> &body)
{
    Pipe pipe;
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        body(pipe.writeEnd());
        ::_exit(0);
    }
    ChildEnd end;
    // Read before waiting: a child blocked on a full pipe would never exit, and the wait would
    // never return.
    end.report = pipe.drain();
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        end.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

void report(int fd, const char *text)
{
    if (::write(fd, text, std::strlen(text)) < 0)
        ::_exit(99);
}

} // namespace platform_tests
