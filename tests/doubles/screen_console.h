#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/console.h"

namespace testing_doubles {

// A console that records what a DOS screen would show: an 80 x 25 grid of
// bytes with the colour of each cell, plus a plain transcript of the text.
class ScreenConsole : public platform::Console {
public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    struct Cell {
        char byte = ' ';
        int colour = 7;
        bool written = false;
    };

    void clearScreen() override;
    void setColour(int colour) override { colour_ = colour; }
    void moveTo(int column, int row) override;
    void write(std::string_view text) override;
    // Kept as its bytes, in the grid as in the transcript.
    void writeUtf8(std::string_view text) override { write(text); }
    void lineEnd() override;
    void backspace() override;
    void flush() override { ++flushes; }
    void finish() override { finished = true; }
    void writeError(std::string_view line, platform::Severity severity) override
    {
        errors.emplace_back(line);
        severities.push_back(severity);
    }

    // Row r (from 1) as 80 bytes; rowText trims the blanks on the right.
    std::string row(int r) const;
    std::string rowText(int r) const;
    const Cell &cell(int column, int row) const;
    // The colour of every cell of `length` from (column, row), or -1 when
    // they differ.
    int colourOf(int column, int row, int length) const;
    int cursorColumn() const { return column_; }
    int cursorRow() const { return row_; }
    int colour() const { return colour_; }

    // Everything written since the start: text bytes, "\n" for each line
    // end, "\b" for each backspace, "\f" for each clear.
    std::string transcript;
    std::vector<std::string> errors;
    // How much each of `errors` matters.
    std::vector<platform::Severity> severities;
    int clears = 0;
    int flushes = 0;
    bool finished = false;

private:
    void scroll();

    std::array<std::array<Cell, columns>, rows> grid_{};
    int column_ = 1;
    int row_ = 1;
    int colour_ = 7;
};

} // namespace testing_doubles
