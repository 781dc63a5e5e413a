#pragma once

#include <memory>

#include "platform/posix_calls.h"

namespace test_support {

// The real calls, counting in `listings` each time a directory is opened
// for listing: each listing is a pass over everything the directory holds.
inline std::shared_ptr<const platform::PosixCalls> countingListings(std::shared_ptr<int> listings)
{
    const auto real = platform::realPosixCalls();
    platform::PosixCalls calls = *real;
    calls.openDirectory = [real, listings](const char *path) {
        ++*listings;
        return real->openDirectory(path);
    };
    return std::make_shared<const platform::PosixCalls>(std::move(calls));
}

} // namespace test_support
