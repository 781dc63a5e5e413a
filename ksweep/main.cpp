/*
 * Reads the directory option from the arguments, builds the POSIX host on that directory and
 * returns the status of runKsweepProgram. A refused option ends the run before there is a host.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "common/directory_option.h"
#include "common/long_option.h"
#include "ksweep/ksweep_program.h"
#include "ksweep/program_name.h"
#include "platform/posix_host.h"

int main(int argc, char **argv)
{
    // With argc 0 there is no program name to skip, and the list stays empty.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const common::DirectoryOption directory = common::takeDirectoryOption(arguments, ksweep::programName);
    if (!directory.refusal.empty()) {
        std::fprintf(stderr, "%s\n", directory.refusal.c_str());
        return common::usageStatus;
    }
    platform::PosixHost posix(platform::PosixHost::ClockUse::board, directory.directory);
    return ksweep::runKsweepProgram(posix.host(), arguments, KESTLE_VERSION, posix.startRefusal(),
                                    posix.takenIdentity(), posix.clockProblem(), posix.keepsRoot());
}
