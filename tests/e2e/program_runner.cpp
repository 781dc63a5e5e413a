/*
 * Runs the built programs as child processes on a chosen clock and hands their exit status, output
 * or screen to the tests. A child is either forked with files as its streams and waited for in one
 * call, or given a pseudo-terminal that the caller reads and then passes to waitForEnd, or run as
 * a shell command in a tmux server that is polled through the tmux client. Forked children set up
 * streams, directory and environment before exec. What they share is libfaketime's state in
 * /dev/shm, cleared by pid before exec and swept after a death by signal.
 */
#include "tests/e2e/program_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace e2e {

std::string ksweepPath()
{
    return KSWEEP20_PATH;
}
std::string ksliftPath()
{
    return KSLIFT20_PATH;
}
std::string makeDoorPath()
{
    return MAKE_DOOR_PATH;
}
std::string faketimeLibrary()
{
    return FAKETIME_LIBRARY;
}
std::string tmuxProgram()
{
    return TMUX_PROGRAM;
}

RunOptions ksweepUnderStrace(const std::vector<std::string> &straceArguments, const std::string &fakeTime)
{
    RunOptions options;
    // Replaces the member's default time: with any text here runIn would preload libfaketime into
    // strace itself.
    options.fakeTime = "";
    const char *asan = std::getenv("ASAN_OPTIONS");
    std::string sanitizer = asan != nullptr ? asan : "";
    // Appended last, so these win over the same flags in the caller's value; the leading colon is
    // only a separator when nothing was set.
    sanitizer += ":verify_asan_link_order=0:allocator_release_to_os_interval_ms=-1:detect_leaks=0";
    options.arguments = {"-E", "FAKETIME=" + fakeTime,     "-E", "LD_PRELOAD=" + faketimeLibrary(),
                         "-E", "ASAN_OPTIONS=" + sanitizer};
    options.arguments.insert(options.arguments.end(), straceArguments.begin(), straceArguments.end());
    // strace takes the first word that is not an option as the program, so this comes after all
    // its options; whatever a caller appends later reaches KSWEEP20.
    options.arguments.push_back(ksweepPath());
    return options;
}

namespace {

// A file that cannot be opened reads as empty, the same as a program that wrote nothing.
std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Makes one shell word of any text. A quote inside closes the quoting, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string shellQuote(const std::string &text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What a program built with AddressSanitizer needs beside libfaketime: the
// preloaded library comes before the sanitizer's runtime, and the
// allocator's first use of a size class must not read the clock, since
// libfaketime's lazy start allocates and would wait on that class for ever.
// Added to what the caller set; nothing to a program built without it.
std::string sanitizerOptions()
{
    const char *given = std::getenv("ASAN_OPTIONS");
    std::string options = given != nullptr ? given : "";
    if (!options.empty())
        options += ":";
    return options + "verify_asan_link_order=0:allocator_release_to_os_interval_ms=-1";
}

} // namespace

void removeFaketimeLeftovers()
{
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator("/dev/shm", ignored)) {
        const std::string name = entry.path().filename().string();
        for (const std::string prefix : {"faketime_shm_", "sem.faketime_sem_"}) {
            if (name.rfind(prefix, 0) != 0)
                continue;
            // Reads the digits after the prefix, so faketime_shm_4321 gives 4321; a name without a
            // number gives 0 and is passed over.
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            // Signal 0 only asks whether the process exists. ESRCH alone means it has gone; EPERM
            // means it runs under another account, so its files stay. A child not yet waited for
            // still exists, which is why callers reap first.
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                fs::remove(entry.path(), ignored);
        }
    }
}

void clearFaketimeLeftoversOfThisProcess()
{
    char path[64];
    // exec keeps the pid, so these are the names the program itself will ask for.
    std::snprintf(path, sizeof path, "/dev/shm/faketime_shm_%ld", static_cast<long>(::getpid()));
    ::unlink(path);
    std::snprintf(path, sizeof path, "/dev/shm/sem.faketime_sem_%ld", static_cast<long>(::getpid()));
    ::unlink(path);
}

TerminalProgram startOnTerminal(const std::string &directory, const std::string &program, const std::string &fakeTime,
                                const std::string &errorFile)
{
    int screen = -1;
    int terminal = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&screen, &terminal, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    const std::string asan = sanitizerOptions();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    // The child must lead a new session before TIOCSCTTY, or it could not take the terminal as its
    // controlling one.
    if (pid == 0) {
        ::close(screen);
        ::setsid();
        ::ioctl(terminal, TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd)
            ::dup2(terminal, fd);
        // If the terminal already came as one of 0 to 2, closing it would take away a standard
        // stream.
        if (terminal > 2)
            ::close(terminal);
        // Opened before chdir, so a relative name is resolved from the tests' own directory.
        if (!errorFile.empty()) {
            const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err < 0 || ::dup2(err, 2) < 0)
                _exit(126);
        }
        if (::chdir(directory.c_str()) != 0)
            _exit(126);
        setenv("FAKETIME", fakeTime.c_str(), 1);
        setenv("LD_PRELOAD", faketimeLibrary().c_str(), 1);
        setenv("FAKETIME_DONT_RESET", "1", 1);
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        setenv("TZ", "UTC", 1);
        unsetenv("KESTLE_CLOCK");
        unsetenv("KESTLE_YEARS");
        clearFaketimeLeftoversOfThisProcess();
        ::execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        // _exit skips the exit handlers and buffered output copied from the parent. A test sees
        // 127 for a failed exec, 126 for failed preparation.
        _exit(127);
    }
    ::close(terminal);
    // With the parent's copy of the terminal closed, reading the screen ends once the program has
    // gone. The caller now owns both values and gives them to waitForEnd.
    return {pid, screen};
}

int waitForEnd(TerminalProgram &started)
{
    // Closing before the wait hangs up the terminal, which ends a program still waiting for keys
    // unless it handles SIGHUP (status 129). Read the screen first if its last output matters.
    if (started.screen >= 0)
        ::close(started.screen);
    started.screen = -1;
    int wstatus = 0;
    waitpid(started.pid, &wstatus, 0);
    if (WIFSIGNALED(wstatus))
        removeFaketimeLeftovers();
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

RunResult runIn(const std::string &directory, const std::string &program, const RunOptions &options)
{
    // The streams live apart from `directory`, so a comparison of its contents before and after a
    // run does not pick them up.
    TempDir scratch;
    const std::string inPath = scratch.file("stdin");
    const std::string outPath = scratch.file("stdout");
    const std::string errPath = scratch.file("stderr");
    scratch.put("stdin", options.input);

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (options.closeInput) {
            close(0);
        } else {
            const int in = open(inPath.c_str(), O_RDONLY);
            dup2(in, 0);
            close(in);
        }
        // With input closed, this open takes the free descriptor 0; close(out) below frees it
        // again, so the program does start without standard input.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        close(out);
        close(err);
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        if (!options.fakeTime.empty()) {
            setenv("FAKETIME", options.fakeTime.c_str(), 1);
            setenv("LD_PRELOAD", faketimeLibrary().c_str(), 1);
            setenv("FAKETIME_DONT_RESET", "1", 1);
            setenv("ASAN_OPTIONS", sanitizerOptions().c_str(), 1);
        }
        setenv("TZ", "UTC", 1);
        // A board clock of the shell that runs the tests would shift theirs,
        // its years would open theirs.
        unsetenv("KESTLE_CLOCK");
        unsetenv("KESTLE_YEARS");
        // Set after the fixed variables and the unsets, so a test's own entries win.
        for (const auto &[key, value] : options.environment)
            setenv(key.c_str(), value.c_str(), 1);
        clearFaketimeLeftoversOfThisProcess();
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const auto &a : options.arguments)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        // No PATH search, and a relative program path is resolved from `directory`, since chdir
        // came first.
        execv(program.c_str(), argv.data());
        _exit(127);
    }

    int wstatus = 0;
    rusage usage{};
    // wait4 gives the usage of this child alone; RUSAGE_CHILDREN would give the peak over all
    // children waited for so far.
    wait4(pid, &wstatus, 0, &usage);
    // A program killed by a signal (or one it ran, as strace does) leaves
    // libfaketime's state behind.
    if (WIFSIGNALED(wstatus) || program.find("strace") != std::string::npos)
        removeFaketimeLeftovers();
    RunResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.peakKilobytes = usage.ru_maxrss;
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

std::string copyRunnableByEveryone(const TempDir &folder, const std::string &program)
{
    const fs::path copy = fs::path(folder.path()) / fs::path(program).filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    const auto everyoneRuns = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(copy, everyoneRuns);
    fs::permissions(folder.path(), everyoneRuns);
    return copy.string();
}

std::string fakeTimeAssignments(const std::string &fakeTime)
{
    // The time holds spaces and must be quoted. No space follows the last assignment, so the
    // caller puts one before the command.
    return "TZ=UTC FAKETIME=" + shellQuote(fakeTime) + " LD_PRELOAD=" + shellQuote(faketimeLibrary()) +
           " ASAN_OPTIONS=" + shellQuote(sanitizerOptions());
}

TerminalSession::TerminalSession(const std::string &directory, const std::string &command)
{
    static int counter = 0;
    // Pid and counter give each session its own socket and so its own server; kill-server in the
    // destructor then ends nothing else.
    socket_ = "kestle-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    name_ = "t";
    // remain-on-exit, set before the session starts, keeps the last screen
    // and the exit status however fast the command ends.
    config_ = (fs::temp_directory_path() / (socket_ + ".conf")).string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // tmux reads it. Without a status line the pane has all 25 rows.
    std::ofstream(config_) << "set -g remain-on-exit on\nset -g status off\n";
    tmux("-f " + shellQuote(config_) + " new-session -d -x 80 -y 25 -s " + name_ + " -c " + shellQuote(directory) +
         " " + shellQuote("TERM=xterm-256color " + command));
}

TerminalSession::~TerminalSession()
{
    tmux("kill-server");
    // What the pane ran may have ended by a signal.
    removeFaketimeLeftovers();
    std::error_code ignored;
    fs::remove(config_, ignored);
}

std::string TerminalSession::tmux(const std::string &arguments)
{
    // The shell splits `arguments`, so callers quote what they pass. Errors are discarded: a
    // failed tmux command looks like empty output.
    const std::string command = tmuxProgram() + " -L " + socket_ + " " + arguments + " 2>/dev/null";
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

void TerminalSession::sendKeys(const std::vector<std::string> &keys, bool literal)
{
    // Without -l, "Enter" presses the key; with it, the five letters are typed.
    std::string arguments = "send-keys -t " + name_ + (literal ? " -l" : "");
    for (const auto &key : keys)
        arguments.append(" ").append(shellQuote(key));
    tmux(arguments);
}

std::string TerminalSession::capture(bool escapes)
{
    return tmux(std::string("capture-pane -p") + (escapes ? " -e" : "") + " -t " + name_);
}

bool TerminalSession::waitFor(const std::string &text, double seconds)
{
    // The steady clock is not moved by changes to the system time. With zero seconds the loop ends
    // without looking at the screen once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (capture().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::optional<int> TerminalSession::waitForExit(double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string status = tmux("display-message -p -t " + name_ + " '#{pane_dead} #{pane_dead_status}'");
        // A finished pane prints "1 3" for exit status 3, and the number starts at index 2. A
        // running pane starts with 0, and a failed query is empty; both are asked again.
        if (status.rfind("1 ", 0) == 0)
            return std::atoi(status.c_str() + 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

} // namespace e2e
