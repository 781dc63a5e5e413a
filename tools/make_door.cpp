// Lays out a door directory for the demo, the benchmark and trying the
// programs by hand.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "tools/layout/door_layout.h"
#include "tools/layout/generated_door.h"

namespace {

// Goes to standard output with status 0 for a lone --help, and to standard error with status 2
// when the command line is refused.
constexpr const char *usage = "usage: make_door sample|previous DIRECTORY\n"
                              "       make_door sample --night YYYY-MM-DD DIRECTORY\n"
                              "       make_door generate [--layout 2.0|previous] --users N --messages M\n"
                              "                          [--inactive a,b] [--aged c] [--handles] DIRECTORY\n"
                              "       make_door --help\n"
                              "  sample writes a small door in the 2.0 layout, previous one in the\n"
                              "  previous version's (for KSLIFT20), into an existing DIRECTORY; both\n"
                              "  are dated for the night of 5 March 1996. --night dates the sample for\n"
                              "  that night (1994 to 2093) instead, every interval kept as the door\n"
                              "  counts it; its years past 1999 count with KESTLE_YEARS=1994-2093.\n"
                              "  generate writes N users (up to 32767) and message bases of M messages\n"
                              "  (up to 32767), 16 areas (8 in the previous layout), dated so that a\n"
                              "  night of 5 March 1996 frees the --inactive areas by inactivity and the\n"
                              "  --aged ones (2.0 layout only) by their age, and keeps the others.\n"
                              "  --handles names every user, owners included, by a numbered handle of\n"
                              "  one length (User 00017).\n"
                              "  Try a door on that night's clock:\n"
                              "    KESTLE_CLOCK='@1996-03-05 14:07' KSWEEP20\n";

// Returns the exit status for main: 2 for refused arguments, before writeGeneratedDoor runs, and 0
// once the door is written. Exceptions pass through to the handler in main, which turns them into
// 1.
int generate(const std::vector<std::string> &arguments)
{
    door_layout::GeneratedDoor door;
    std::string directory;
    // Fills door and directory by reference; an empty result means the arguments were accepted.
    const std::string problem = door_layout::readGenerateArguments(arguments, door, directory);
    if (!problem.empty()) {
        std::fprintf(stderr, "make_door: %s\n%s", problem.c_str(), usage);
        return 2;
    }
    door_layout::writeGeneratedDoor(directory, door);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Asked for, the usage is the answer: standard output and success.
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc < 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string_view kind = argv[1];
    try {
        // Tested ahead of the argument counts below because its options vary in number. The vector
        // starts at argv + 2, leaving out the program name and the word generate.
        if (kind == "generate")
            return generate(std::vector<std::string>(argv + 2, argv + argc));
        if (kind == "sample" && argc == 5 && std::string_view(argv[2]) == "--night") {
            int year = 0, month = 0, day = 0;
            char end = 0;
            // The trailing %c catches leftovers: 1996-03-05 converts three fields and passes,
            // 1996-03-05x converts four and 1996-03 only two, so both are refused. This checks the
            // shape alone, not whether the month or day exists.
            if (std::sscanf(argv[3], "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3) {
                std::fprintf(stderr, "make_door: --night %s is no YYYY-MM-DD\n%s", argv[3], usage);
                return 2;
            }
            // Worked out before anything is written, so an exception here leaves the directory
            // untouched.
            const int days = door_layout::daysFromSampleNight(year, month, day);
            door_layout::writeSampleDoor(argv[4]);
            // Must follow writeSampleDoor, which always writes its fixed 1996 dates; the shift is
            // applied to the files in that directory.
            door_layout::moveDoorDates(argv[4], days);
            return 0;
        }
        // The remaining forms take exactly a kind and a directory.
        if (argc != 3) {
            std::fputs(usage, stderr);
            return 2;
        }
        if (kind == "sample")
            door_layout::writeSampleDoor(argv[2]);
        else if (kind == "previous")
            door_layout::writePreviousDoor(argv[2]);
        else {
            std::fprintf(stderr, "make_door: unknown kind %s\n%s", argv[1], usage);
            return 2;
        }
    } catch (const std::exception &e) {
        // Status 1 without the usage text marks a failure while working, not a mistyped command.
        // Files written before the exception stay in the directory.
        std::fprintf(stderr, "make_door: %s\n", e.what());
        return 1;
    }
    return 0;
}
