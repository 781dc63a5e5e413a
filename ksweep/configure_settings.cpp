#include <string>
#include <string_view>

#include "common/area_names.h"
#include "common/directory_hold.h"
#include "common/program_end.h"
#include "common/text_to_integer.h"
#include "ksweep/maintenance_run.h"

namespace ksweep {

namespace {

constexpr std::int16_t longestLimit = 365;
constexpr std::int16_t answerLength = 3;
constexpr std::size_t nameColumn = 36;

std::string paddedName(const AreaRow &row)
{
    std::string name = row.name.str().substr(0, nameColumn);
    name.resize(nameColumn, ' ');
    return name;
}

} // namespace

[[noreturn]] void MaintenanceRun::configureSettings()
{
    platform::Console &console = host.console;

    // A number outside 0 to 365 is asked again on a fresh screen; an answer
    // that is no number reads as 0, which switches the rule off.
    const auto askLimit = [&](bool withDisableHint, std::string_view question) {
        for (;;) {
            printHeader();
            if (withDisableHint) {
                console.write("Enter 0 to disable any function...");
                console.lineEnd();
                console.lineEnd();
            }
            console.write(question);
            console.setColour(colour::white);
            const std::int16_t days = common::textToInteger(inputLine(answerLength));
            if (days >= 0 && days <= longestLimit)
                return days;
        }
    };
    const std::int16_t inactiveDays = askLimit(true, "A kestle's number of inactive days before being deleted? ");
    const std::int16_t maxDays = askLimit(false, "Days Before Deleting A Kestle (even if it is Active!)? ");

    // Every area starts unprotected: only a Y now protects it.
    common::MaintSettings answered = settings;
    answered.inactiveDays = inactiveDays;
    answered.maxDays = maxDays;
    answered.exempt.fill(0);

    int listed = 0;
    for (const AreaRow &row : areas.rows)
        listed += row.isListed() ? 1 : 0;

    if (listed > 0) {
        printHeader();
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
            const AreaRow &row = areas.row(area);
            if (!row.isListed())
                continue;
            console.setColour(colour::lightRed);
            console.write(paddedName(row));
            console.setColour(colour::lightBlue);
            console.write("  (y/N)  ");
            console.setColour(colour::white);
            int answer = 0;
            do {
                answer = readKeyOrEnd();
                if (answer >= 'a' && answer <= 'z')
                    answer -= 'a' - 'A';
                else if (answer == 13)
                    answer = 'N';
            } while (answer != 'Y' && answer != 'N');
            if (answer == 'Y') {
                answered.exempt[static_cast<std::size_t>(area - 1)] = 1;
                console.write("Protected from deletion.");
            }
            console.lineEnd();
        }
    }

    console.setColour(colour::white);
    console.write("Saving...");
    console.lineEnd();
    settings = answered;
    {
        const common::DirectoryHold save(host, "KSWEEP20");
        saveSettings(host, settings);
    }
    common::endProgram(0);
}

} // namespace ksweep
