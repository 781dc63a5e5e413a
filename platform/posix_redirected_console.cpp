#include "platform/posix_redirected_console.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/posix_write_all.h"

namespace platform {

RedirectedConsole::RedirectedConsole(int fd, int errorFd) : fd_(fd), errorFd_(errorFd) {}

void RedirectedConsole::endLine()
{
    std::string out = cp437ToUtf8(line_);
    out += '\n';
    // Ignored on failure: a log that cannot be written must not stop the
    // work on the data files.
    writeAllTo(fd_, out);
    line_.clear();
    column_ = 0;
    ++row_;
}

void RedirectedConsole::writeOutUnfinished()
{
    if (!line_.empty())
        endLine();
    line_.clear();
    column_ = 0;
}

void RedirectedConsole::clearScreen()
{
    writeOutUnfinished();
    row_ = 1;
}

void RedirectedConsole::moveTo(int column, int row)
{
    const std::size_t target = column > 1 ? static_cast<std::size_t>(column - 1) : 0;
    if (row > row_) {
        while (row_ < row)
            endLine();
    } else if (row < row_) {
        writeOutUnfinished();
        row_ = row;
    }
    column_ = target;
}

void RedirectedConsole::write(std::string_view text)
{
    if (text.empty())
        return;
    if (line_.size() < column_)
        line_.resize(column_, ' ');
    line_.replace(column_, std::min(text.size(), line_.size() - column_), text);
    column_ += text.size();
}

void RedirectedConsole::lineEnd()
{
    endLine();
}

void RedirectedConsole::backspace()
{
    if (column_ > 0)
        --column_;
}

void RedirectedConsole::finish()
{
    writeOutUnfinished();
}

void RedirectedConsole::writeError(std::string_view line)
{
    std::string out = cp437ToUtf8(line);
    out += '\n';
    writeAllTo(errorFd_, out);
}

} // namespace platform
