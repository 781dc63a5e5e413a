#pragma once

namespace platform {

// One key at a time, without echo. Enter gives 13, Backspace 8, keys
// without a character (cursor, function keys) give 0.
class Keyboard {
public:
    static constexpr int endOfInput = -1;

    virtual ~Keyboard() = default;
    // A character code 0 to 255, or endOfInput when input has ended or
    // reading failed.
    virtual int readKey() = 0;
};

} // namespace platform
