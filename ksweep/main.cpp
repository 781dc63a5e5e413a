#include <string_view>

#include "common/program_end.h"
#include "ksweep/maintenance_run.h"
#include "platform/posix_host.h"

int main(int argc, char **argv)
{
    platform::PosixHost posix;
    platform::Host &host = posix.host();
    const std::string_view firstArgument = argc > 1 ? argv[1] : "";
    if (const auto &refusal = posix.startRefusal())
        return common::runProgram(host, [&] { common::endProgram(1, "KSWEEP20: " + *refusal); });
    ksweep::MaintenanceRun run(host);
    return common::runProgram(host, [&] { run.runMaintenance(firstArgument); });
}
