#pragma once

#include <string_view>

namespace ksweep {

// What the first argument asks for: one of the screens, or the night.
enum class Mode { night, configure, show, help };

// Only "/" and the upper-cased second character decide; the rest of the
// argument, and any further argument, is ignored. Anything that is no
// switch, no argument included, is the night.
Mode readCommandLine(std::string_view firstArgument);

} // namespace ksweep
