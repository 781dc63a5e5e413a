#include <string_view>

#include "kslift/kslift_program.h"
#include "platform/posix_host.h"

// KSLIFT20 reads no keys, and of its arguments only a long option.
int main(int argc, char **argv)
{
    platform::PosixHost posix;
    const std::string_view firstArgument = argc > 1 ? argv[1] : "";
    return kslift::runKsliftProgram(posix.host(), firstArgument, KESTLE_VERSION, posix.startRefusal(),
                                    posix.takenIdentity());
}
