#pragma once

#include "platform/console.h"
#include "platform/posix_terminal_restore.h"

namespace platform {

// The console on a terminal: colours, clearing and cursor moves as ANSI
// escapes, text as UTF-8. Each call is written out at once, so the screen
// is always current and a termination signal knows where the line stands.
class TerminalConsole : public Console {
public:
    // `restore`, when given, is told whether the last line is unfinished.
    explicit TerminalConsole(int fd, int errorFd = 2, TerminalRestore *restore = nullptr);

    void clearScreen() override;
    void setColour(int colour) override;
    void moveTo(int column, int row) override;
    void write(std::string_view text) override;
    void lineEnd() override;
    void backspace() override;
    void flush() override {}
    void finish() override;
    void writeError(std::string_view line) override;

private:
    void put(std::string_view bytes, int column);

    int fd_;
    int errorFd_;
    TerminalRestore *restore_;
    int column_ = 1;
    bool finished_ = false;
};

} // namespace platform
