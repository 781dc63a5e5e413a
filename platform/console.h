#pragma once

#include <string_view>

#include "platform/journal_stream.h"

namespace platform {

// The 80-column, 16-colour text console. Texts are single bytes in the DOS
// character set; every implementation shows each byte as a printable glyph,
// so the only control output there is comes from the calls below.
class Console {
public:
    virtual ~Console() = default;

    // Cursor home and blank screen; restarts the row count.
    virtual void clearScreen() = 0;
    // Foreground colour 0 to 15, DOS numbering.
    virtual void setColour(int colour) = 0;
    // Column and row counted from 1.
    virtual void moveTo(int column, int row) = 0;
    virtual void write(std::string_view text) = 0;
    // Writes text that is UTF-8 already, such as a path, as shownUtf8
    // gives it, one column a character.
    virtual void writeUtf8(std::string_view text) = 0;
    virtual void lineEnd() = 0;
    // One column left, nothing erased.
    virtual void backspace() = 0;
    // Pushes out what has been written so far (before a wait).
    virtual void flush() = 0;
    // Ends an unfinished line and resets the attributes as the program ends.
    virtual void finish() = 0;
    // One line on standard error (messages that are not part of the screen),
    // UTF-8 as shownUtf8 gives it: a text of the door's in it is turned
    // into UTF-8 first (cp437ToUtf8). Where standard error is systemd's
    // journal, the line carries its level, so that journalctl -p shows it.
    virtual void writeError(std::string_view line, Severity severity) = 0;
};

} // namespace platform
