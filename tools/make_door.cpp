// Lays out a door directory for the demo and for trying the programs by hand.
#include <cstdio>
#include <string_view>

#include "tools/layout/door_layout.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_door sample|previous DIRECTORY\n");
        return 2;
    }
    const std::string_view kind = argv[1];
    if (kind == "sample")
        door_layout::writeSampleDoor(argv[2]);
    else if (kind == "previous")
        door_layout::writePreviousDoor(argv[2]);
    else {
        std::fprintf(stderr, "make_door: unknown kind %s\n", argv[1]);
        return 2;
    }
    return 0;
}
