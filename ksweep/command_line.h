#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ksweep {

// What the first argument asks for: one of the screens, or the night.
enum class Mode { night, configure, show, help };

// Only "/" and the upper-cased second character decide; the rest of the
// argument, and any further argument, is ignored. Anything that is no
// switch, no argument included, is the night.
Mode readCommandLine(std::string_view firstArgument);

// The long option that sets a journal that no longer matches aside.
inline constexpr std::string_view setJournalAsideOption = "--set-journal-aside";

// Whether `arguments` ask for it: as the first argument. `refusal` is set
// when another long option comes with it, which it does not take.
bool asksToSetJournalAside(std::span<const std::string> arguments, std::string &refusal);

} // namespace ksweep
