#include "platform/posix_terminal_console.h"

#include <array>
#include <string>

#include "platform/cp437.h"
#include "platform/posix_write_all.h"

namespace platform {

namespace {

// SGR foreground codes of the DOS colours 0 to 15: the DOS order (blue
// before red) is not the ANSI one.
constexpr std::array<int, 16> sgrOfColour = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

} // namespace

TerminalConsole::TerminalConsole(int fd, int errorFd, TerminalRestore *restore)
    : fd_(fd), errorFd_(errorFd), restore_(restore)
{
    if (restore_ != nullptr)
        restore_->setScreen(fd_);
}

// Write failures are ignored: a terminal that went away must not stop
// the work on the data files.
void TerminalConsole::put(std::string_view bytes, int column)
{
    finished_ = false;
    column_ = column < 1 ? 1 : column;
    writeAllTo(fd_, bytes);
    if (restore_ != nullptr)
        restore_->setLineOpen(column_ > 1);
}

void TerminalConsole::clearScreen()
{
    put("\x1b[H\x1b[2J", 1);
}

void TerminalConsole::setColour(int colour)
{
    if (colour < 0 || colour > 15)
        return;
    put("\x1b[" + std::to_string(sgrOfColour[static_cast<std::size_t>(colour)]) + "m", column_);
}

void TerminalConsole::moveTo(int column, int row)
{
    put("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H", column);
}

void TerminalConsole::write(std::string_view text)
{
    if (text.empty())
        return;
    put(cp437ToUtf8(text), column_ + static_cast<int>(text.size()));
}

void TerminalConsole::lineEnd()
{
    put("\n", 1);
}

void TerminalConsole::backspace()
{
    put("\b", column_ - 1);
}

void TerminalConsole::finish()
{
    if (finished_)
        return;
    put(column_ > 1 ? "\n\x1b[0m" : "\x1b[0m", 1);
    finished_ = true;
}

void TerminalConsole::writeError(std::string_view line)
{
    std::string out = cp437ToUtf8(line);
    out += '\n';
    writeAllTo(errorFd_, out);
}

} // namespace platform
