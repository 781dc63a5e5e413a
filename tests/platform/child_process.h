#pragma once

#include <functional>
#include <string>

namespace platform_tests {

struct ChildEnd {
    int exitStatus = -1; // when it exited
    int signal = 0;      // when a signal ended it
    std::string report;  // what it wrote on its report descriptor
};

// Runs `body` in a forked child, which ends with _exit(0) when the body
// returns. The body reports through the descriptor it is given.
ChildEnd runInChild(const std::function<void(int report)> &body);

void report(int fd, const char *text);

} // namespace platform_tests
