// A whole KSLIFT20 run in-process over a door directory made from the fuzz
// input (door_input.h): it ends with status 0 having said nothing, or with
// status 1 and one reason; user.dat, main.dat and each message base are
// either as they were or converted whole, and without a fault it leaves no
// temporary file behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "common/program_end.h"
#include "kslift/upgrade_run.h"
#include "tests/fuzz/door_input.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isTemporary(const std::string &name)
{
    return name.size() > 4 &&
           (name.compare(name.size() - 4, 4, ".tmp") == 0 || name.compare(name.size() - 4, 4, ".cpy") == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    testing_doubles::TestHost t;
    const fuzz::DoorInput door = fuzz::layOut(data, size, t);
    const auto namesBefore = t.files.names();
    const std::set<std::string> before(namesBefore.begin(), namesBefore.end());
    const auto usersBefore = t.files.get("user.dat");
    const auto mainBefore = t.files.get("main.dat");
    std::map<char, std::string> basesBefore;
    for (char letter = 'a'; letter <= 'h'; ++letter)
        if (const auto bytes = t.files.get(std::string("msg") + letter + ".dat"))
            basesBefore[letter] = *bytes;

    kslift::UpgradeRun run(t.host);
    common::ProgramMessages messages{"KSLIFT20", {}};
    const int status = common::runProgram(t.host, messages, [&] { run.run(messages); });
    require(status == 0 || status == 1);
    require(t.console.errors.size() == (status == 0 ? 0u : 1u));
    require(!t.lock.holding);
    require(t.signals.depth == 0);

    // user.dat: as it was, or each whole record of 89 bytes become 105.
    const auto usersAfter = t.files.get("user.dat");
    if (usersBefore && usersAfter && *usersAfter != *usersBefore)
        require(usersAfter->size() == usersBefore->size() / 89 * 105);
    // main.dat: as it was, or sixteen areas.
    const auto mainAfter = t.files.get("main.dat");
    if (mainBefore && mainAfter && *mainAfter != *mainBefore)
        require(mainAfter->size() == 16 * 66);
    // A base: as it was, or each whole record of 1189 bytes become 1220.
    for (const auto &[letter, old] : basesBefore) {
        const auto now = t.files.get(std::string("msg") + letter + ".dat");
        if (now && *now != old)
            require(now->size() == old.size() / 1189 * 1220);
    }
    if (!door.faulted)
        for (const std::string &name : t.files.names())
            require(before.count(name) != 0 || !isTemporary(name));
    return 0;
}
