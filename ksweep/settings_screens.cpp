/*
 * Draws the program's full-screen texts on the console handed in: the header, the usage lines and
 * the current settings. The help and the settings screens both begin with printHeader, which
 * clears the screen, so what stood there before is gone. Nothing here flushes, waits for a key or
 * changes the settings.
 */
#include "ksweep/settings_screens.h"

#include <string>

#include "common/area_names.h"
#include "common/colours.h"
#include "common/door_version.h"
#include "common/record_layouts.h"

namespace ksweep {

namespace colour = common::colour;

namespace {

// "KSWEEP" with the version's digits and a blank: "KSWEEP20 ".
std::string programLabel(std::string_view versionText)
{
    std::string label = "KSWEEP";
    // The digits are taken by position, not searched for: "v2.0" gives "20", and "v2.15" gives
    // "21". A shorter text gives a shorter label, because each place is read only after the length
    // is checked.
    if (versionText.length() > 1)
        label += versionText[1];
    if (versionText.length() > 3)
        label += versionText[3];
    return label + " ";
}

std::string limitText(std::int16_t days)
{
    // Only zero reads as off; a negative value would be printed as its number.
    return days == 0 ? std::string("Disabled") : std::to_string(days);
}

} // namespace

void printHeader(platform::Console &console)
{
    console.clearScreen();
    console.lineEnd();
    console.setColour(colour::lightRed);
    console.write("Kestle Maintenance Utility ");
    console.setColour(colour::lightMagenta);
    console.write(common::doorVersionText);
    console.lineEnd();
    console.setColour(colour::yellow);
    // C4 hex is the horizontal line of code page 437, the console's character set.
    console.write(std::string(32, '\xC4'));
    console.lineEnd();
    console.setColour(colour::lightBlue);
}

void showHelp(platform::Console &console)
{
    printHeader(console);
    const std::string label = programLabel(common::doorVersionText);
    for (const char *usage :
         {"/S     Show Current Settings", "/C     Configure Settings", "       Run As Maintenance Event"}) {
        console.write(label + usage);
        console.lineEnd();
    }
    console.lineEnd();
}

void showSettings(platform::Console &console, const AreaTable &table, const common::MaintSettings &settings)
{
    printHeader(console);
    for (int area = 1; area <= common::areaCount; ++area) {
        const AreaRow &row = table.row(area);
        if (!row.isListed())
            continue;
        // As main.dat holds it: cut, and filled with blanks, to its field.
        std::string name(row.name.view().substr(0, common::areaLayout.name.capacity));
        // The blanks keep the "Created:" column aligned when names differ in length.
        name.resize(common::areaLayout.name.capacity, ' ');
        console.setColour(colour::lightBlue);
        console.write(name);
        console.setColour(colour::lightRed);
        console.write("  Created: " + row.created.str() + "  ");
        console.setColour(colour::white);
        // Areas count from 1 but the exemption flags from 0, so area 1 reads flag 0.
        if (settings.exempt.at(static_cast<std::size_t>(area - 1)) != 0)
            console.write("Protected from deletion.");
        console.lineEnd();
    }
    console.lineEnd();

    console.setColour(colour::lightBlue);
    console.write("Inactive Days To Delete A Kestle: ");
    console.setColour(colour::white);
    console.write(limitText(settings.inactiveDays));
    console.lineEnd();
    console.setColour(colour::lightBlue);
    console.write("Days (even if active) To Delete A Kestle: ");
    console.setColour(colour::white);
    console.write(limitText(settings.maxDays));
    console.lineEnd();
    console.lineEnd();
}

} // namespace ksweep
