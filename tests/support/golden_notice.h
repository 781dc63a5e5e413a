#pragma once

#include <cstdint>
#include <string>

#include "tests/support/record_bytes.h"

namespace test_support {

// The notice of a freed area as the door shows it, laid out field by field
// as a message record is: spelling and all, these are the door's texts.
inline std::string goldenNotice(const std::string &owner, bool maxAge, std::int16_t number,
                                const std::string &stamp = "03/05/96  14:07")
{
    std::string bytes = counted("AutoMatic Maintenance", 30) + counted(stamp, 15) + int16(number);
    bytes += counted("@X8DThis Area Is Now Available!", 75);
    bytes += counted("@X0F  ", 75);
    bytes += counted(
        owner + (maxAge ? "@X0A has had this Kestle for the maxmium" : "@X0A has forfeited this kestle due to lack"),
        75);
    bytes += counted(maxAge ? "trial period.  You may now take over this Area!"
                            : "of support!  You may take over by becoming the new kestle-SysOp!!",
                     75);
    bytes += counted("\x1B", 75);
    for (int line = 6; line <= 13; ++line)
        bytes += counted("  ", 75);
    bytes += counted("@X0EPress \"@X0CT@X0E\" to take over this Kestle!", 75);
    bytes += counted("  ", 75);
    bytes += counted("All", 30);
    return bytes;
}

} // namespace test_support
