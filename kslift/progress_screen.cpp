/*
 * Draws the upgrade's screens at fixed places, so the wording, the line ends and the cursor
 * positions depend on one another. After the title, writeHead() clears the screen and leaves the
 * cursor where either a refusal or the user line goes on. The message line, its total and the
 * outcome follow further down, in that order. The only state kept is the total last shown, which
 * spares needless writes and tells how many digits to cover.
 */
#include "kslift/progress_screen.h"

#include <string>

#include "common/colours.h"
#include "common/door_version.h"

namespace kslift {

namespace colour = common::colour;

void ProgressScreen::showTitle()
{
    platform::Console &console = host_.console;
    console.clearScreen();
    console.setColour(colour::lightBlue);
    console.write(std::string(15, ' ') + "Kestle " + std::string(common::doorVersionText) + " Upgrade Utility");
    console.lineEnd();
    console.lineEnd();
    console.setColour(colour::lightRed);
    console.write("               Converts the door's data files of the previous version");
    console.lineEnd();
}

void ProgressScreen::writeHead()
{
    platform::Console &console = host_.console;
    console.clearScreen();
    console.setColour(colour::lightRed);
    console.write("        Kestle " + std::string(common::doorVersionText) + "  ");
    console.setColour(colour::lightGreen);
    console.write("  UpGrade Utility");
    console.lineEnd();
    console.setColour(colour::yellow);
    // The first 40 characters of the door's rule of 80.
    console.write("        " + std::string(40, '\xC4'));
    console.lineEnd();
    console.lineEnd();
    // The user line or a refusal continues from here, so neither brings its own indent.
    console.write("        ");
}

void ProgressScreen::refuseNotFound(std::string_view fileName)
{
    platform::Console &console = host_.console;
    console.setColour(colour::lightGreen);
    // The name comes with its own blank at the end, as in "USER.DAT ", which parts it from the
    // message.
    console.write(fileName);
    console.setColour(colour::lightBlue);
    console.write("Not Found!");
    console.lineEnd();
    console.lineEnd();
    console.write("        You Must Run This Utility From The Kestle Directory!");
    platform::wait(host_, 5000);
}

void ProgressScreen::refuseSecondRun()
{
    host_.console.setColour(colour::lightBlue);
    host_.console.write("You Only Need To Run This Utility ONE Time!");
    platform::wait(host_, 5000);
}

void ProgressScreen::refuseUserDiskError()
{
    // Over the counter, when one is shown.
    host_.console.moveTo(25, 4);
    host_.console.setColour(colour::lightBlue);
    // Twelve characters, enough to cover a counter of up to twelve digits.
    host_.console.write("Disk Error! ");
    platform::wait(host_, 5000);
}

void ProgressScreen::startUsers()
{
    host_.console.setColour(colour::lightBlue);
    host_.console.write("User Records... ");
}

void ProgressScreen::showUserCounter(std::int64_t count)
{
    // Eight blanks and the 16 characters of "User Records... " fill columns 1 to 24, so the number
    // starts at 25. Nothing is blanked, as a rising count covers the one before it.
    host_.console.moveTo(25, 4);
    host_.console.setColour(colour::lightRed);
    host_.console.write(std::to_string(count));
    host_.console.setColour(colour::lightBlue);
}

void ProgressScreen::startMessages()
{
    platform::Console &console = host_.console;
    console.setColour(colour::lightBlue);
    console.lineEnd();
    console.lineEnd();
    console.write("        Converting Messages... ");
    shownTotal_ = 0;
    // The totals appear in this colour, since showMessageTotal() sets none.
    console.setColour(colour::lightRed);
}

void ProgressScreen::showMessageTotal(std::int64_t total)
{
    if (total == shownTotal_)
        return;
    // Zero is shown as nothing, which matches the empty place startMessages() leaves.
    std::string text = total > 0 ? std::to_string(total) : "";
    // The total only goes back when a base is left behind; blanks cover
    // the digits of the larger number.
    const std::size_t shownWidth = shownTotal_ > 0 ? std::to_string(shownTotal_).size() : 0;
    // Going back from 105 to 98 writes "98" and one blank; going back from 12 to 0 writes two
    // blanks.
    if (text.size() < shownWidth)
        text.resize(shownWidth, ' ');
    // The indent and "Converting Messages... " take 31 columns; a changed wording must move this
    // position too.
    host_.console.moveTo(32, 6);
    host_.console.write(text);
    shownTotal_ = total;
}

void ProgressScreen::endMessages()
{
    host_.console.lineEnd();
    host_.console.setColour(colour::lightBlue);
    host_.console.lineEnd();
}

void ProgressScreen::writeOutcome(bool complete)
{
    platform::Console &console = host_.console;
    console.setColour(colour::lightBlue);
    console.write(complete ? "        Finished." : "        Disk Error! ");
    console.lineEnd();
    console.lineEnd();
    console.lineEnd();
    // Only a failure is held on the screen; a finished upgrade goes straight on.
    if (!complete)
        platform::wait(host_, 5000); // fixed by the door, as the refusals' waits
}

} // namespace kslift
