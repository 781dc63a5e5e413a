/*
 * Keeps a grid of cells and a cursor counted from 1, and puts each written byte both in the grid,
 * with the colour in force, and in the transcript. The wrap at the right edge waits for the next
 * byte, so text that just fills the last row does not scroll. moveTo does not show in the
 * transcript.
 */
#include "tests/doubles/screen_console.h"

namespace testing_doubles {

void ScreenConsole::clearScreen()
{
    grid_ = {};
    column_ = 1;
    row_ = 1;
    ++clears;
    transcript += '\f';
}

void ScreenConsole::moveTo(int column, int row)
{
    column_ = column;
    row_ = row;
}

void ScreenConsole::write(std::string_view text)
{
    transcript += text;
    for (char byte : text) {
        // 80 bytes from column 1 leave the cursor at column 81; a lineEnd() then moves down one
        // row, not two.
        if (column_ > columns) {
            column_ = 1;
            ++row_;
        }
        if (row_ > rows)
            scroll();
        Cell &cell = grid_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)];
        cell = {byte, colour_, true};
        ++column_;
    }
}

void ScreenConsole::lineEnd()
{
    transcript += '\n';
    column_ = 1;
    ++row_;
    if (row_ > rows)
        scroll();
}

void ScreenConsole::backspace()
{
    transcript += '\b';
    if (column_ > 1)
        --column_;
}

void ScreenConsole::scroll()
{
    for (int r = 1; r < rows; ++r)
        grid_[static_cast<std::size_t>(r - 1)] = grid_[static_cast<std::size_t>(r)];
    grid_[rows - 1] = {};
    row_ = rows;
}

std::string ScreenConsole::row(int r) const
{
    std::string out;
    for (const Cell &cell : grid_.at(static_cast<std::size_t>(r - 1)))
        out += cell.byte;
    return out;
}

std::string ScreenConsole::rowText(int r) const
{
    std::string out = row(r);
    // For a blank row the search gives npos, and adding 1 wraps to 0, so the whole string is
    // erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

const ScreenConsole::Cell &ScreenConsole::cell(int column, int row) const
{
    return grid_.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
}

int ScreenConsole::colourOf(int column, int row, int length) const
{
    const int first = cell(column, row).colour;
    for (int c = column; c < column + length; ++c)
        if (cell(c, row).colour != first)
            return -1;
    return first;
}

} // namespace testing_doubles
