#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace ksweep {

// Ends the program with status 1 for input that ended before the dialogue
// did, dropping the answers given so far.
[[noreturn]] void endAtEndOfInput();

// A short answer typed at the keyboard, with echo and backspace, of at most
// `maxLength` characters; Enter ends it.
std::string inputLine(platform::Console &console, platform::Keyboard &keyboard, std::int16_t maxLength);

} // namespace ksweep
