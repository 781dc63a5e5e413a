// A whole KSWEEP20 run in-process over a door directory made from the fuzz
// input (door_input.h): it ends with status 0 or 1 by way of endProgram,
// never by another exception, leaves main.dat's size as it was, and adds no
// file but those a run creates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "common/program_end.h"
#include "ksweep/maintenance_run.h"
#include "tests/fuzz/door_input.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool createdByARun(const std::string &name)
{
    if (name == "log.txt" || name == "maint.dat" || name == "main2.dat")
        return true;
    return name.size() == 8 && name.compare(0, 3, "msg") == 0 && name[3] >= 'a' && name[3] <= 'p' &&
           name.compare(4, 4, ".dat") == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    testing_doubles::TestHost t;
    const fuzz::DoorInput door = fuzz::layOut(data, size, t);
    const auto namesBefore = t.files.names();
    const std::set<std::string> before(namesBefore.begin(), namesBefore.end());
    const auto mainBefore = t.files.get("main.dat");

    ksweep::MaintenanceRun run(t.host);
    const int status = common::runProgram(t.host, [&] { run.runMaintenance(door.argument); });
    require(status == 0 || status == 1);
    require(!t.lock.holding);
    require(t.signals.depth == 0);

    const auto mainAfter = t.files.get("main.dat");
    require(mainBefore.has_value() == mainAfter.has_value());
    if (mainBefore)
        require(mainBefore->size() == mainAfter->size());
    for (const std::string &name : t.files.names())
        require(before.count(name) != 0 || createdByARun(name));
    return 0;
}
