/*
 * Turns the arguments into a choice of run by comparing text alone, with nothing printed and no
 * state kept.
 */
#include "ksweep/command_line.h"

#include <string>

#include "platform/letter_case.h"

namespace ksweep {

Mode readCommandLine(std::string_view firstArgument)
{
    // An argument shorter than two characters gives a shorter text here, which matches no switch.
    // "/config" is cut to "/c" and then read as "/C".
    std::string commandSwitch(firstArgument.substr(0, 2));
    if (commandSwitch.size() == 2)
        commandSwitch[1] = platform::upperAscii(commandSwitch[1]);
    if (commandSwitch == "/C")
        return Mode::configure;
    if (commandSwitch == "/S")
        return Mode::show;
    if (commandSwitch == "/H" || commandSwitch == "/?")
        return Mode::help;
    return Mode::night;
}

bool asksToSetJournalAside(std::span<const std::string> arguments, std::string &refusal)
{
    if (arguments.empty() || arguments.front() != setJournalAsideOption)
        return false;
    for (const std::string &argument : arguments.subspan(1))
        if (argument.starts_with("--"))
            refusal = std::string(setJournalAsideOption) + " goes alone";
    return true;
}

} // namespace ksweep
