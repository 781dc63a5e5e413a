/*
 * Turns screen-style output into a plain sequence of text lines. Writes and cursor moves only edit
 * a buffered row, and endLine sends it out when the cursor goes down or the line ends. Rows
 * already sent can't be changed, so moving up or clearing first sends what is pending and then
 * just resets the row count. Errors bypass the buffer.
 */
#include "platform/posix_redirected_console.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/posix_write_all.h"
#include "platform/shown_text.h"

namespace platform {

RedirectedConsole::RedirectedConsole(int fd, int errorFd)
    : fd_(fd), errorFd_(errorFd), errorsToJournal_(isJournalStream(errorFd))
{
}

void RedirectedConsole::endLine()
{
    std::string out;
    // utf8_ may be shorter than line_, since only writeUtf8 grows it.
    for (std::size_t column = 0; column < line_.size(); ++column)
        if (column < utf8_.size() && !utf8_[column].empty())
            out += utf8_[column];
        else
            appendCp437AsUtf8(out, std::string_view(line_).substr(column, 1));
    out += '\n';
    // Ignored on failure: a log that cannot be written must not stop the
    // work on the data files.
    writeAllTo(fd_, out);
    line_.clear();
    utf8_.clear();
    column_ = 0;
    ++row_;
}

void RedirectedConsole::writeOutUnfinished()
{
    // endLine also advances row_, so callers that move the cursor set row_ afterwards.
    if (!line_.empty())
        endLine();
    line_.clear();
    utf8_.clear();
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
        // Going from row 3 to row 5 sends row 3 and then an empty row 4.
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
    // Pads with spaces up to the cursor, as replace throws when its start lies past the end.
    if (line_.size() < column_)
        line_.resize(column_, ' ');
    // With "ABCDE", column_ 3 and "XYZ", two bytes are replaced and the line grows to "ABCXYZ".
    line_.replace(column_, std::min(text.size(), line_.size() - column_), text);
    // Written over, a character of writeUtf8 goes.
    for (std::size_t column = column_; column < std::min(column_ + text.size(), utf8_.size()); ++column)
        utf8_[column].clear();
    column_ += text.size();
}

void RedirectedConsole::writeUtf8(std::string_view text)
{
    const std::string shown = shownUtf8(text);
    std::string_view rest = shown;
    while (!rest.empty()) {
        // At least one byte is taken, so the loop always advances.
        const std::size_t length = std::max<std::size_t>(1, utf8CharacterLength(rest));
        write(" "); // the column, held by the character below
        if (utf8_.size() < column_)
            utf8_.resize(column_);
        utf8_[column_ - 1] = std::string(rest.substr(0, length));
        rest.remove_prefix(length);
    }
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

void RedirectedConsole::writeError(std::string_view line, Severity severity)
{
    std::string out = errorsToJournal_ ? withJournalLevel(shownUtf8(line), severity) : shownUtf8(line);
    out += '\n';
    writeAllTo(errorFd_, out);
}

} // namespace platform
