#pragma once

#include <string>

namespace platform_tests {

// A pipe to give a console or a keyboard in place of a terminal.
class Pipe {
public:
    Pipe();
    ~Pipe();
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    int readEnd() const { return read_; }
    int writeEnd() const { return write_; }
    void write(const std::string &bytes) const;
    void closeWriteEnd();
    // What has arrived so far, without waiting for more.
    std::string available() const;
    // Closes the write end and gives everything written.
    std::string drain();

private:
    int read_ = -1;
    int write_ = -1;
};

// Everything readable from `fd` right now (it is made non-blocking).
std::string readAvailable(int fd);

} // namespace platform_tests
