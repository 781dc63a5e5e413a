#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace ksweep {

// The next key; ends the program with status 1 when input has ended, since
// no dialogue can finish without keys.
int readKeyOrEnd(platform::Keyboard &keyboard);

// A short answer typed at the keyboard, with echo and backspace, of at most
// `maxLength` characters; Enter ends it.
std::string inputLine(platform::Console &console, platform::Keyboard &keyboard, std::int16_t maxLength);

} // namespace ksweep
