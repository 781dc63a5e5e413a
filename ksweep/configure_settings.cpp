/*
 * Runs the settings dialogue on a copy of the settings it is given and returns that copy. The two
 * day limits come first, typed as lines and asked again until they are in range; then one key per
 * listed area decides its protection. If input ends on the way the program ends inside the
 * dialogue, so the caller never receives a half-answered copy.
 */
#include "ksweep/configure_settings.h"

#include <string>
#include <string_view>

#include "common/area_names.h"
#include "common/colours.h"
#include "common/text_to_integer.h"
#include "ksweep/input_line.h"
#include "ksweep/settings_screens.h"
#include "platform/letter_case.h"

namespace ksweep {

namespace colour = common::colour;

namespace {

constexpr std::int16_t longestLimit = 365;
// Three characters are enough for 365. They also admit "999" or "-12", which the range test in
// askLimit turns away.
constexpr std::int16_t answerLength = 3;
constexpr std::size_t nameColumn = 36;
constexpr int enterKey = 13;

// Cut and then filled to the same width, so that the "(y/N)" prompts stand in one column.
std::string paddedName(const AreaRow &row)
{
    std::string name = row.name.str().substr(0, nameColumn);
    name.resize(nameColumn, ' ');
    return name;
}

// A number outside 0 to 365 is asked again on a fresh screen; an answer
// that is no number reads as 0, which switches the rule off.
std::int16_t askLimit(platform::Console &console, platform::Keyboard &keyboard, bool withDisableHint,
                      std::string_view question)
{
    for (;;) {
        printHeader(console);
        // Inside the loop because the header is printed anew for each attempt, and the hint has to
        // come back with it.
        if (withDisableHint) {
            console.write("Enter 0 to disable any function...");
            console.lineEnd();
            console.lineEnd();
        }
        console.write(question);
        console.setColour(colour::white);
        const std::int16_t days = common::textToInteger(inputLine(console, keyboard, answerLength));
        if (days >= 0 && days <= longestLimit)
            return days;
    }
}

// Y or N, Enter counting as N; every other key is passed over.
bool askProtection(platform::Keyboard &keyboard)
{
    for (;;) {
        const int key = keyboard.readKey();
        // Tested before the key is made into a character, since the end of input is no key and
        // would otherwise keep the loop turning.
        if (key == platform::Keyboard::endOfInput)
            endAtEndOfInput();
        const char answer = key == enterKey ? 'N' : platform::upperAscii(static_cast<char>(key));
        // The range is tested on the key itself, because the cast keeps only the low byte: a key
        // code of 345 (256 + 89) would otherwise pass for Y.
        if (key >= 0 && key <= 255 && (answer == 'Y' || answer == 'N'))
            return answer == 'Y';
    }
}

} // namespace

common::MaintSettings configureSettings(platform::Console &console, platform::Keyboard &keyboard,
                                        const AreaTable &table, const common::MaintSettings &settings)
{
    // Starts from the current settings, so that whatever the dialogue does not ask about is
    // carried over.
    common::MaintSettings answered = settings;
    answered.inactiveDays =
        askLimit(console, keyboard, true, "A kestle's number of inactive days before being deleted? ");
    answered.maxDays = askLimit(console, keyboard, false, "Days Before Deleting A Kestle (even if it is Active!)? ");
    // Every area starts unprotected: only a Y now protects it.
    answered.exempt.fill(0);

    // Counted beforehand, so that the explanation of protection is left out when there is no area
    // to ask about.
    int listed = 0;
    for (const AreaRow &row : table.rows)
        listed += row.isListed() ? 1 : 0;

    if (listed > 0) {
        printHeader(console);
        console.write("Now you have the option of protecting an area from deletion.");
        console.lineEnd();
        console.write("Press ");
        console.setColour(colour::white);
        console.write("Y ");
        console.setColour(colour::lightBlue);
        console.write("to make an area Exempt from checking by the maintenance utility.");
        console.lineEnd();
        console.lineEnd();
        for (int area = 1; area <= common::areaCount; ++area) {
            const AreaRow &row = table.row(area);
            // An area passed over here keeps the 0 set above, even if it was exempt before the
            // dialogue.
            if (!row.isListed())
                continue;
            console.setColour(colour::lightRed);
            console.write(paddedName(row));
            console.setColour(colour::lightBlue);
            console.write("  (y/N)  ");
            console.setColour(colour::white);
            if (askProtection(keyboard)) {
                // Areas count from 1 and the flags from 0, so area 1 is exempt[0].
                answered.exempt[static_cast<std::size_t>(area - 1)] = 1;
                console.write("Protected from deletion.");
            }
            console.lineEnd();
        }
    }

    console.setColour(colour::white);
    console.write("Saving...");
    console.lineEnd();
    return answered;
}

} // namespace ksweep
