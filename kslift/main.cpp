#include "common/program_end.h"
#include "kslift/upgrade_run.h"
#include "platform/posix_host.h"

// KSLIFT20 reads no arguments and no keys.
int main()
{
    platform::PosixHost posix;
    platform::Host &host = posix.host();
    if (const auto &refusal = posix.startRefusal())
        return common::runProgram(host, [&] { common::endProgram(1, "KSLIFT20: " + *refusal); });
    kslift::UpgradeRun run(host);
    return common::runProgram(host, [&] { run.run(); });
}
