#pragma once

#include <string>

#include "ksdump/file_dump.h"

namespace ksdump {

// The readable forms of dumpDoor's and dumpFile's documents: texts in
// double quotes (so that blanks at their ends show), one field a line.
std::string renderDoor(const Json &door);
std::string renderFile(const Json &file);

} // namespace ksdump
