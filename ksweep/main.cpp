/*
 * Starts KSWEEP20 on a POSIX host with the board's clock and returns its status.
 */
#include <string>
#include <vector>

#include "ksweep/ksweep_program.h"
#include "platform/posix_host.h"

int main(int argc, char **argv)
{
    platform::PosixHost posix(platform::PosixHost::ClockUse::board);
    // With argc 0 both ends are argv, so the list is empty.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return ksweep::runKsweepProgram(posix.host(), arguments, KESTLE_VERSION, posix.startRefusal(),
                                    posix.takenIdentity(), posix.clockProblem());
}
