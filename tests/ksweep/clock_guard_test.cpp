#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ksweep/clock_guard.h"
#include "tests/ksweep/night_door.h"

namespace {

using night_door::Door;
using night_door::message;
using testing_doubles::TestHost;

const platform::YearWindow opened{1994, 2093};

// The guard of a night of 4 January 2027 over `door`, with area 1's last
// message stamped `stamp` (none when empty).
std::optional<std::string> guardOf(const Door &door, const std::string &stamp, platform::YearWindow years = opened)
{
    TestHost t;
    t.clock.time = {2027, 1, 4, 4, 30};
    t.clock.years = years;
    door.writeTo(t.files);
    if (!stamp.empty())
        t.files.put("msga.dat", message(3, stamp));
    const auto before = t.files.contents();
    const auto refusal = ksweep::clockNotTheBoards(t.host, "010427");
    EXPECT_EQ(t.files.contents(), before);
    return refusal;
}

} // namespace

TEST(ClockGuard, TheDoorsNewestDateMoreThan366DaysBackRefusesOnlyInTheOpenedYears)
{
    Door door;
    door.area(1, "Ann", "Idle Hall", 3, "060198");
    door.area(2, "Bob", "Busy Bee", 3, "060198");
    const struct {
        const char *what;
        std::string stamp;
        std::optional<std::string> newest; // in the refusal
    } cases[] = {
        {"kept back", "12/30/98  20:00", "12/30/98, lies 10,225 days"},
        {"366 days back", "01/03/26  20:00", std::nullopt},
        {"367 days back", "01/02/26  20:00", "01/02/26, lies 367 days"},
        {"after tonight", "01/05/30  20:00", std::nullopt},
        {"no message: the creation dates", "", "06/01/98, lies"},
        {"undated message: the creation dates", "none", "06/01/98, lies"},
    };
    for (const auto &c : cases) {
        const auto refusal = guardOf(door, c.stamp);
        ASSERT_EQ(refusal.has_value(), c.newest.has_value()) << c.what << ": " << refusal.value_or("");
        if (refusal) {
            EXPECT_EQ(refusal->rfind("the door's newest date, " + *c.newest, 0), 0u) << c.what << ": " << *refusal;
        }
    }
    EXPECT_EQ(*guardOf(door, "12/30/98  20:00"),
              "the door's newest date, 12/30/98, lies 10,225 days before tonight's 01/04/27: the night's clock is not "
              "the board's; set KESTLE_CLOCK (see KSWEEP20(1), DATES)");
    // The door's own years: a shifted clock keeps them, and nothing is read.
    EXPECT_FALSE(guardOf(door, "12/30/98  20:00", {}));
}

TEST(ClockGuard, OnlyAreasInUseTellTheBoardsClock)
{
    // A recent notice in an abandoned area, a recent creation date of an
    // offline one: neither is a date the board's users made.
    Door door;
    door.area(1, "none", "Abandoned!", 3, "010127");
    door.area(2, "Bob", "Busy Bee", 3, "060198");
    door.area(3, "Cat", "offline", 3, "010127");
    EXPECT_TRUE(guardOf(door, "01/03/27  04:30"));
    door.area(4, "Dan", "Fresh", 0, "010127");
    EXPECT_FALSE(guardOf(door, "01/03/27  04:30"));
}
