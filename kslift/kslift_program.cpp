/*
 * Answers a long option or runs the upgrade, and gives the exit status in both cases. The first
 * argument is read as an option, and a status from that step ends the call before an UpgradeRun
 * exists. Otherwise the upgrade runs under common::runProgram.
 */
#include "kslift/kslift_program.h"

#include <string>

#include "common/long_option.h"
#include "common/program_end.h"
#include "kslift/program_name.h"
#include "kslift/upgrade_run.h"

namespace kslift {

namespace {

// The sizes behind "ONE Time!" are tested in UpgradeRun::runUpgrade, so keep both in step. 1056
// bytes make 15 whole records of 70, not eight, but 16 of 66: status 0. 630 bytes make nine of
// either: status 1.
constexpr const char *usageText[] = {
    "Usage: KSLIFT20",
    "       KSLIFT20 --help | --version",
    "",
    "Upgrades the previous version's files of the Kestle door whose directory is",
    "the current one to the 2.0 layouts, once: user.dat, main.dat (eight areas",
    "become sixteen) and the message bases msga.dat to msgh.dat. It deletes",
    "maint.dat and main2.dat, which KSWEEP20 then writes anew with its defaults.",
    "Every file is written whole under a temporary name and renamed over the old",
    "one, so an interrupted upgrade can simply be run again. A first argument",
    "beginning with \"-\" that is not one of the long options below is refused",
    "(status 2) before anything is read; any other argument is ignored.",
    "",
    "Long options:",
    "  --directory DIR",
    "              the door's directory, instead of the current one",
    "  --help      show this text",
    "  --version   show the program's name and version",
    "",
    "Files (in the current directory, names in any letter case):",
    "  user.dat, main.dat, msga.dat ... msgh.dat   converted",
    "  user.cpy, main.cpy, msga.tmp ... msgh.tmp   written while converting",
    "  maint.dat, main2.dat                        deleted",
    "",
    "Exit status:",
    "  0  the upgrade is complete, or was so already (\"ONE Time!\": main.dat holds",
    "     sixteen 2.0 records)",
    "  1  a file was not found or not converted (\"Not Found!\", \"Disk Error!\";",
    "     run it again once that is mended), main.dat is of neither layout's size",
    "     (\"ONE Time!\" too), another run held the directory for 60 seconds, or",
    "     root was refused a directory others may write; the reason is on",
    "     standard error",
    "  2  an unknown option (-h included): nothing was read or changed",
    "",
    "See the manual page KSLIFT20(1).",
};

} // namespace

int runKsliftProgram(platform::Host &host, std::string_view firstArgument, std::string_view version,
                     const std::optional<std::string> &refusal, const std::optional<platform::TakenIdentity> &identity)
{
    const common::LongOption option = common::readLongOption(firstArgument, false);
    // `refusal` is settled here together with the option; the upgrade itself is never told of it.
    if (const auto status =
            common::answerBeforeRun(host, {programName, usageText, version}, option, firstArgument, refusal))
        return *status;
    UpgradeRun run(host);
    common::ProgramMessages messages{std::string(programName), {}, identity};
    // UpgradeRun::run returns nothing, so the status comes from runProgram. Both get the same
    // `messages`, which carries `identity`.
    return common::runProgram(host, messages, [&] { run.run(messages); });
}

} // namespace kslift
