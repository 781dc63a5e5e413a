#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace ksdump {

// Standard output written in large pieces: the file view of a base runs
// to gigabytes, so it is written as it is made, never gathered.
class Output {
public:
    explicit Output(std::FILE *to) : to_(to) {}
    ~Output() { flush(); }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    // What is written next, appended to in place.
    std::string &text() { return buffer_; }
    void write(std::string_view bytes) { buffer_.append(bytes); }
    // Writes out what is there once it is large.
    void pass()
    {
        if (buffer_.size() >= 1 << 20)
            flush();
    }
    void flush();
    bool failed() const { return failed_; }

private:
    std::FILE *to_;
    std::string buffer_;
    bool failed_ = false;
};

} // namespace ksdump
