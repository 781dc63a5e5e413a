#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Text that is UTF-8 already (a path, a command-line argument, a line for
// standard error), as the programs show it: valid UTF-8 as it is; each
// byte of a control character (C0, DEL and C1) and each byte that is no
// UTF-8 written as \xNN, two lower-case hexadecimal digits. So a name
// shows what it holds, "késtle" as itself, and no byte of it can reach a
// terminal as a control sequence. A backslash is left as it is: the form
// is for reading, not for typing back.
std::string shownUtf8(std::string_view text);

// The length of the UTF-8 character at the start of `text` when it is a
// valid one (1 to 4 bytes), else 0.
std::size_t utf8CharacterLength(std::string_view text);

} // namespace platform
