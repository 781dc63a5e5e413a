// Runs one program and prints how long it took, its peak resident memory
// and its exit status: "SECONDS MAXRSS_KB STATUS". Its output goes to
// /dev/null, or with --pty to a pseudo-terminal of 80 x 25 that this
// program drains (and with --record keeps in a file), as a terminal
// emulator would.
//
//   measure_run [--cd DIR] [--env NAME=VALUE]... [--pty [--record FILE]] -- PROGRAM [ARGUMENT]...
//
// The environment assignments reach only the program, so a preloaded
// library (libfaketime) does not slow the measuring.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    std::string directory;
    std::vector<std::string> environment;
    bool pty = false;
    std::string record;
    std::vector<char *> command;
};

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "measure_run: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

[[noreturn]] void usage()
{
    std::fputs("usage: measure_run [--cd DIR] [--env NAME=VALUE]... [--pty [--record FILE]] -- PROGRAM [ARG]...\n",
               stderr);
    std::exit(2);
}

Options readOptions(int argc, char **argv)
{
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            ++i;
            break;
        }
        if (option == "--pty") {
            options.pty = true;
            continue;
        }
        if (i + 1 >= argc)
            usage();
        if (option == "--cd")
            options.directory = argv[++i];
        else if (option == "--env")
            options.environment.push_back(argv[++i]);
        else if (option == "--record")
            options.record = argv[++i];
        else
            usage();
    }
    for (; i < argc; ++i)
        options.command.push_back(argv[i]);
    if (options.command.empty())
        usage();
    options.command.push_back(nullptr);
    return options;
}

// In the child: never returns.
[[noreturn]] void startProgram(const Options &options, int terminal)
{
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0)
        _exit(126);
    for (const std::string &assignment : options.environment)
        ::putenv(const_cast<char *>(assignment.c_str()));
    if (terminal >= 0) {
        ::setsid();
        ::ioctl(terminal, TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd)
            ::dup2(terminal, fd);
    } else {
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd)
            ::dup2(null, fd);
    }
    ::execvp(options.command[0], options.command.data());
    _exit(127);
}

double secondsSince(const timespec &start)
{
    timespec end{};
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
}

// Reads the terminal's output until the program's side is closed.
void drain(int screen, const std::string &record)
{
    std::FILE *out = record.empty() ? nullptr : std::fopen(record.c_str(), "wb");
    if (!record.empty() && out == nullptr)
        fail("cannot write " + record);
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(screen, buffer.data(), buffer.size());
        if (n > 0) {
            if (out != nullptr)
                std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EIO: every descriptor of the program's side is closed
    }
    if (out != nullptr)
        std::fclose(out);
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = readOptions(argc, argv);
    int screen = -1;
    int terminal = -1;
    if (options.pty) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        if (::openpty(&screen, &terminal, nullptr, nullptr, &size) != 0)
            fail("openpty");
    }
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = ::fork();
    if (child < 0)
        fail("fork");
    if (child == 0) {
        if (screen >= 0)
            ::close(screen);
        startProgram(options, terminal);
    }
    if (options.pty) {
        ::close(terminal);
        drain(screen, options.record);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR)
            fail("wait4");
    const double seconds = secondsSince(start);
    if (screen >= 0)
        ::close(screen);
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, exitStatus);
    return 0;
}
