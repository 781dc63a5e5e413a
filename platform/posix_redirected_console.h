#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

namespace platform {

// The console when output is a file or a pipe: plain UTF-8 lines, no
// escapes. The current line is kept in a buffer, so that text rewritten in
// place on a terminal (a counter) appears once, with its last value.
class RedirectedConsole : public Console {
public:
    explicit RedirectedConsole(int fd, int errorFd = 2);

    void clearScreen() override;
    void setColour(int) override {}
    void moveTo(int column, int row) override;
    void write(std::string_view text) override;
    void writeUtf8(std::string_view text) override;
    void lineEnd() override;
    void backspace() override;
    // Completed lines are written as they complete; the unfinished one
    // waits for its end.
    void flush() override {}
    void finish() override;
    void writeError(std::string_view line, Severity severity) override;

private:
    // Writes the buffered line and a line end; the next row begins.
    void endLine();
    void writeOutUnfinished();

    int fd_;
    int errorFd_;
    // Whether errorFd_ is the journal's stream, which takes level prefixes.
    bool errorsToJournal_;
    std::string line_; // code page 437 bytes, one a column
    // Where not empty, the character writeUtf8 put in that column instead.
    std::vector<std::string> utf8_;
    std::size_t column_ = 0;
    int row_ = 1; // counted from the last clear
};

} // namespace platform
