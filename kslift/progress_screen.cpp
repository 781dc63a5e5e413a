#include <string>

#include "common/program_end.h"
#include "kslift/upgrade_run.h"

namespace kslift {

void UpgradeRun::showTitleScreen()
{
    platform::Console &console = host.console;
    console.clearScreen();
    console.setColour(colour::lightBlue);
    console.write(std::string(15, ' ') + "Kestle " + versionText + " Upgrade Utility");
    console.lineEnd();
    console.lineEnd();
    console.setColour(colour::lightRed);
    console.write("               Converts the door's data files of the previous version");
    console.lineEnd();
}

void UpgradeRun::writeProgressHead()
{
    platform::Console &console = host.console;
    console.clearScreen();
    console.setColour(colour::lightRed);
    console.write("        Kestle " + versionText + "  ");
    console.setColour(colour::lightGreen);
    console.write("  UpGrade Utility");
    console.lineEnd();
    console.setColour(colour::yellow);
    console.write("        " + ruleText);
    console.lineEnd();
    console.lineEnd();
    console.write("        ");
}

// Fixed by the door: each refusal shows its message for 5 s and ends with
// status 0, as every end of the upgrade does.
void UpgradeRun::refuseNotFound(std::string_view fileName)
{
    platform::Console &console = host.console;
    console.setColour(colour::lightGreen);
    console.write(fileName);
    console.setColour(colour::lightBlue);
    console.write("Not Found!");
    console.lineEnd();
    console.lineEnd();
    console.write("        You Must Run This Utility From The Kestle Directory!");
    platform::wait(host, 5000);
    common::endProgram(0);
}

void UpgradeRun::refuseSecondRun()
{
    host.console.setColour(colour::lightBlue);
    host.console.write("You Only Need To Run This Utility ONE Time!");
    platform::wait(host, 5000);
    common::endProgram(0);
}

void UpgradeRun::refuseUserDiskError()
{
    // Over the counter, when one is shown.
    host.console.moveTo(25, 4);
    host.console.setColour(colour::lightBlue);
    host.console.write("Disk Error! ");
    platform::wait(host, 5000);
    common::endProgram(0);
}

void UpgradeRun::showUserCounter(std::int64_t count)
{
    host.console.moveTo(25, 4);
    host.console.setColour(colour::lightRed);
    host.console.write(std::to_string(count));
    host.console.setColour(colour::lightBlue);
}

void UpgradeRun::showMessageTotal()
{
    if (messageTotal == shownTotal_)
        return;
    std::string text = messageTotal > 0 ? std::to_string(messageTotal) : "";
    // The total only goes back when a base is left behind; blanks cover
    // the digits of the larger number.
    const std::size_t shownWidth = shownTotal_ > 0 ? std::to_string(shownTotal_).size() : 0;
    if (text.size() < shownWidth)
        text.resize(shownWidth, ' ');
    host.console.moveTo(32, 6);
    host.console.write(text);
    shownTotal_ = messageTotal;
}

void UpgradeRun::writeOutcome(bool complete)
{
    platform::Console &console = host.console;
    console.setColour(colour::lightBlue);
    console.write(complete ? "        Finished." : "        Disk Error! ");
    console.lineEnd();
    console.lineEnd();
    console.lineEnd();
    if (!complete)
        platform::wait(host, 5000); // fixed by the door, as the refusals' waits
}

} // namespace kslift
