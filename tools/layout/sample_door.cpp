#include "tools/layout/door_layout.h"

namespace door_layout {

void writeSampleDoor(const std::string &) {}

} // namespace door_layout
