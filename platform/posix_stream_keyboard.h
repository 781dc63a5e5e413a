#pragma once

#include "platform/console.h"
#include "platform/keyboard.h"

namespace platform {

// Keys from a pipe or a file: each byte is a key, and a line feed, a
// carriage return or the pair of them is one Enter.
class StreamKeyboard : public Keyboard {
public:
    // The console is flushed before each key is waited for.
    StreamKeyboard(int fd, Console &console) : fd_(fd), console_(console) {}

    int readKey() override;

private:
    int fd_;
    Console &console_;
    bool afterReturn_ = false; // a line feed straight after it is the same Enter
};

} // namespace platform
