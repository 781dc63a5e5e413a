#pragma once

#include <string>
#include <termios.h>

namespace platform_tests {

// A pseudo-terminal: the program side (`terminal`) is what a keyboard or a
// console is given, the other side (`keys`) types into it and reads what
// it shows.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    int terminal() const { return terminal_; }
    void type(const std::string &bytes) const;
    // What the terminal has shown so far, without waiting.
    std::string shown() const;
    // Hangs up: the program side reads the end of input.
    void hangUp();
    termios modes() const;

private:
    int keys_ = -1;
    int terminal_ = -1;
};

bool sameModes(const termios &a, const termios &b);

} // namespace platform_tests
