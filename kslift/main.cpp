/*
 * Takes the door's directory from the arguments, builds the POSIX host on it and hands the first
 * remaining argument to runKsliftProgram, whose status becomes the exit status.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/directory_option.h"
#include "common/long_option.h"
#include "kslift/kslift_program.h"
#include "kslift/program_name.h"
#include "platform/posix_host.h"

// KSLIFT20 reads no keys, and of its arguments only a long option, and
// the door's directory.
int main(int argc, char **argv)
{
    // With argc 0 nothing is skipped, since argv + 1 would lie past the end of the range.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const common::DirectoryOption directory = common::takeDirectoryOption(arguments, kslift::programName);
    if (!directory.refusal.empty()) {
        std::fprintf(stderr, "%s\n", directory.refusal.c_str());
        return common::usageStatus;
    }
    platform::PosixHost posix(platform::PosixHost::ClockUse::host, directory.directory);
    // front() needs a non-empty list; the view points into `arguments`, which must stay unchanged
    // until the call returns.
    const std::string_view firstArgument = arguments.empty() ? "" : std::string_view(arguments.front());
    return kslift::runKsliftProgram(posix.host(), firstArgument, KESTLE_VERSION, posix.startRefusal(),
                                    posix.takenIdentity());
}
