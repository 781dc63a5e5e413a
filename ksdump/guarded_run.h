#pragma once

#include <cstdio>
#include <functional>

namespace ksdump {

// Runs `body` and gives the exit status it returns. An exception that
// escapes it (memory running out, above all) ends ksdump as any failure
// does: status 1 and its reason on `errors` ("ksdump: out of memory"),
// never through terminate.
int runGuarded(const std::function<int()> &body, std::FILE *errors);

} // namespace ksdump
