#include <string_view>

#include "ksweep/ksweep_program.h"
#include "platform/posix_host.h"

int main(int argc, char **argv)
{
    platform::PosixHost posix;
    const std::string_view firstArgument = argc > 1 ? argv[1] : "";
    return ksweep::runKsweepProgram(posix.host(), firstArgument, KESTLE_VERSION, posix.startRefusal(),
                                    posix.takenIdentity());
}
