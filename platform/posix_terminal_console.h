#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/console.h"
#include "platform/posix_terminal_restore.h"

namespace platform {

// The console on a terminal: colours, clearing and cursor moves as ANSI
// escapes, text as UTF-8. Output is either written out call by call, or
// held and written in large pieces: then it goes out at every flush()
// (before a wait or a key read), when the buffer is full, at finish(),
// before an error line, and, through `restore`, before a termination
// signal ends the program. The bytes are the same either way.
class TerminalConsole : public Console {
public:
    enum class Output { immediate, held };

    // `restore`, when given, is told whether the last line is unfinished
    // and where held output waits.
    explicit TerminalConsole(int fd, int errorFd = 2, TerminalRestore *restore = nullptr,
                             Output output = Output::immediate);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole &) = delete;
    TerminalConsole &operator=(const TerminalConsole &) = delete;

    void clearScreen() override;
    void setColour(int colour) override;
    void moveTo(int column, int row) override;
    void write(std::string_view text) override;
    void writeUtf8(std::string_view text) override;
    void lineEnd() override;
    void backspace() override;
    void flush() override;
    void finish() override;
    void writeError(std::string_view line, Severity severity) override;

private:
    void append(std::string_view bytes);
    void appendCp437(std::string_view text);
    // Marks one call's bytes complete, so that the signal handler may write
    // them, and notes the cursor at `column`.
    void publish(int column);
    void writeOut();

    int fd_;
    int errorFd_;
    // Whether errorFd_ is the journal's stream, which takes level prefixes.
    bool errorsToJournal_;
    TerminalRestore *restore_;
    bool holding_;
    std::unique_ptr<HeldOutput> held_;
    std::size_t filled_ = 0; // bytes in held_, published or not
    int column_ = 1;
    bool finished_ = false;
};

} // namespace platform
