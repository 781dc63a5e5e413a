#pragma once

#include <termios.h>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/posix_terminal_restore.h"

namespace platform {

// Keys from a terminal. Raw mode is set at the first wait for a key and
// kept until this object goes (the modes are saved in `restore`, so a
// termination signal puts them back too). Backspace gives 8 whichever
// byte the terminal sends, cursor and function keys give 0, Esc alone 27,
// and a UTF-8 character among code page 437's 128 to 255 its code.
class TerminalKeyboard : public Keyboard {
public:
    TerminalKeyboard(int fd, Console &console, TerminalRestore &restore);
    ~TerminalKeyboard() override;
    TerminalKeyboard(const TerminalKeyboard &) = delete;
    TerminalKeyboard &operator=(const TerminalKeyboard &) = delete;

    int readKey() override;

private:
    void enterRawMode();
    // Switches between waiting for a key and the short wait that tells a
    // sequence from a lone byte. The terminal's own timer, not poll: a
    // sped-up clock (libfaketime) would shorten poll's timeout.
    void setShortWait(bool on);
    // A byte, or -1 at the end of input (or after the short wait).
    int readByte();
    int nextByte();
    int afterEscape();
    int character(int lead);

    int fd_;
    Console &console_;
    TerminalRestore &restore_;
    bool raw_ = false;
    bool shortWait_ = false;
    termios rawModes_{};
    int pending_ = -1; // a byte read ahead that is a key of its own
};

} // namespace platform
