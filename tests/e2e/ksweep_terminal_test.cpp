/*
 * Runs the program in a real terminal session and checks where its text lands and in which colour.
 * ksweepCommand() builds the shell line that leaves the exit status in a file, and finished()
 * waits for that file and for the last text before a test looks at the screen. Pane then turns the
 * captured bytes into rows of coloured cells, and the tests address these by column and row, both
 * counted from 1.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tools/layout/door_layout.h"

namespace {

// SGR foreground codes of the colours the screens use.
constexpr int lightBlue = 94;
constexpr int lightRed = 91;
constexpr int lightMagenta = 95;
constexpr int yellow = 93;
constexpr int white = 97;
constexpr int defaultColour = 39;

// A captured pane, cell by cell: each glyph with the foreground colour in
// force where it was drawn.
class Pane {
public:
    explicit Pane(const std::string &capture)
    {
        int colour = defaultColour;
        // The first row must exist before any glyph arrives, since glyphs go to the last row. The
        // colour is not reset at a newline, so it carries over into the next row.
        rows_.emplace_back();
        for (std::size_t i = 0; i < capture.size();) {
            const unsigned char byte = static_cast<unsigned char>(capture[i]);
            if (byte == '\n') {
                rows_.emplace_back();
                ++i;
            } else if (byte == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
                // Skips to the sequence's final byte, 0x40 to 0x7E. For ESC[94m the part between
                // is "94"; a sequence that does not end in m is dropped without a cell. A sequence
                // cut off by the end of the capture ends the loop.
                std::size_t end = i + 2;
                while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E))
                    ++end;
                if (end < capture.size() && capture[end] == 'm')
                    colour = applySgr(capture.substr(i + 2, end - i - 2), colour);
                i = end + 1;
            } else {
                // The lead byte gives the length of the UTF-8 glyph: the rule's line character
                // starts with 0xE2 and takes 3 bytes, yet fills one cell. Columns therefore count
                // glyphs and not bytes.
                std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
                rows_.back().push_back({capture.substr(i, length), colour});
                i += length;
            }
        }
    }

    // Row r (from 1) as text, without the blanks tmux leaves off the end.
    std::string text(int r) const
    {
        std::string out;
        // A row below the capture reads as empty, just like a blank one. Rows start at 1, so 0
        // must not be passed.
        if (r <= static_cast<int>(rows_.size()))
            for (const Cell &cell : rows_[static_cast<std::size_t>(r - 1)])
                out += cell.glyph;
        return out;
    }

    // The colour of `length` cells from column c of row r, or -1 when they
    // differ or are not all there.
    int colour(int c, int r, int length) const
    {
        if (r > static_cast<int>(rows_.size()))
            return -1;
        const auto &row = rows_[static_cast<std::size_t>(r - 1)];
        // Column 35 with length 2 needs 36 cells in the row. The length must be at least 1,
        // because the first cell is read before the loop.
        if (c - 1 + length > static_cast<int>(row.size()))
            return -1;
        const int first = row[static_cast<std::size_t>(c - 1)].colour;
        for (int k = c; k < c + length; ++k)
            if (row[static_cast<std::size_t>(k - 1)].colour != first)
                return -1;
        return first;
    }

private:
    struct Cell {
        std::string glyph;
        int colour;
    };

    static int applySgr(const std::string &parameters, int colour)
    {
        if (parameters.empty())
            return defaultColour;
        std::size_t from = 0;
        // The comparison includes the end so that a trailing semicolon still yields an empty last
        // parameter, which atoi reads as 0, a reset. Codes apply from left to right: "0;94" resets
        // and then gives 94, while one such as 1 leaves the colour alone.
        while (from <= parameters.size()) {
            std::size_t to = parameters.find(';', from);
            if (to == std::string::npos)
                to = parameters.size();
            const int code = std::atoi(parameters.substr(from, to - from).c_str());
            if (code == 0 || code == 39)
                colour = defaultColour;
            else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97))
                colour = code;
            from = to + 1;
        }
        return colour;
    }

    std::vector<std::vector<Cell>> rows_;
};

// The program in the terminal, then a shell that keeps the pane alive with
// the screen as the program left it (a dead pane scrolls a line of its own
// in). The status goes to a file.
std::string ksweepCommand(const std::string &argument = "")
{
    // The argument goes in unquoted, so a caller has to quote what the shell would expand. The
    // echo must follow the program directly, or $? would belong to another command.
    return e2e::fakeTimeAssignments("@1996-03-05 14:07:00") + " '" + e2e::ksweepPath() + "'" +
           (argument.empty() ? "" : " " + argument) + "; echo $? > status; exec sleep 60";
}

// Waits until the program has ended and its last text is on the screen.
std::optional<std::string> finished(const e2e::TempDir &dir, e2e::TerminalSession &terminal, const std::string &last)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!dir.has("status") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The status file can appear before the terminal has drawn the last text, so both are awaited.
    // If either is missing, the result is empty and cannot equal "0\n".
    if (!terminal.waitFor(last))
        return std::nullopt;
    return dir.get("status");
}

std::string rule()
{
    std::string line;
    for (int i = 0; i < 32; ++i)
        line += "\u2500";
    return line;
}

} // namespace

TEST(KsweepTerminal, TheNightsBannerAndRemovalLines)
{
    e2e::TempDir dir;
    door_layout::writeSampleDoor(dir.path());
    e2e::TerminalSession terminal(dir.path(), ksweepCommand());
    ASSERT_EQ(finished(dir, terminal, "Done..."), "0\n") << terminal.capture();
    // Pane needs the capture with its escape sequences; without them each cell would have the
    // default colour.
    const Pane pane(terminal.capture(true));

    EXPECT_EQ(pane.text(1), "Kestle Maintenance Utility v2.0");
    EXPECT_EQ(pane.colour(1, 1, 31), lightRed);
    EXPECT_EQ(pane.text(2), "Nightly area upkeep for the Kestle door");
    EXPECT_EQ(pane.colour(1, 2, 39), lightRed);
    EXPECT_EQ(pane.text(3), "");
    // The sample door loses three areas, so their lines fill rows 4 to 6 and the closing line
    // falls on row 7.
    const char *removals[] = {"Removing Chat Corner...", "Removing Retro Gaming...", "Removing Night Sky..."};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(pane.text(4 + k), removals[k]);
        EXPECT_EQ(pane.colour(1, 4 + k, static_cast<int>(std::string(removals[k]).size())), lightBlue);
    }
    EXPECT_EQ(pane.text(7), "Done...");
    EXPECT_EQ(pane.colour(1, 7, 7), lightBlue);
    EXPECT_EQ(pane.text(8), "");
    EXPECT_NE(dir.get("log.txt"), std::nullopt);
}

TEST(KsweepTerminal, ShowSettingsColumnsAndColours)
{
    e2e::TempDir dir;
    door_layout::writeSampleDoor(dir.path());
    e2e::TerminalSession terminal(dir.path(), ksweepCommand("/S"));
    ASSERT_EQ(finished(dir, terminal, "Disabled"), "0\n") << terminal.capture();
    const Pane pane(terminal.capture(true));

    EXPECT_EQ(pane.text(1), "");
    EXPECT_EQ(pane.text(2), "Kestle Maintenance Utility v2.0");
    EXPECT_EQ(pane.colour(1, 2, 27), lightRed);
    EXPECT_EQ(pane.colour(28, 2, 4), lightMagenta);
    EXPECT_EQ(pane.text(3), rule());
    EXPECT_EQ(pane.colour(1, 3, 32), yellow);

    EXPECT_EQ(pane.text(4), "Chat Corner                       Created: 010296");
    EXPECT_EQ(pane.text(7), "Sysop Lounge                      Created: 010296  Protected from deletion.");
    for (int row = 4; row <= 11; ++row) {
        // The name field is 32 cells wide, padding included. The red part is two blanks and the 15
        // characters of "Created: 010296", which ends in column 49.
        EXPECT_EQ(pane.colour(1, row, 32), lightBlue) << row;
        EXPECT_EQ(pane.colour(33, row, 17), lightRed) << row;
    }
    // Two blanks follow column 49, so the 24 characters of the protection text start at 52.
    EXPECT_EQ(pane.colour(52, 7, 24), white);
    EXPECT_EQ(pane.text(12), "");
    EXPECT_EQ(pane.text(13), "Inactive Days To Delete A Kestle: 30");
    EXPECT_EQ(pane.colour(1, 13, 34), lightBlue);
    EXPECT_EQ(pane.colour(35, 13, 2), white);
    EXPECT_EQ(pane.text(14), "Days (even if active) To Delete A Kestle: Disabled");
    EXPECT_EQ(pane.colour(1, 14, 42), lightBlue);
    EXPECT_EQ(pane.colour(43, 14, 8), white);
}

TEST(KsweepTerminal, HelpUnderTheHeader)
{
    e2e::TempDir dir;
    // The inner quotes stop the shell from treating the question mark as a file name pattern.
    e2e::TerminalSession terminal(dir.path(), ksweepCommand("'/?'"));
    ASSERT_EQ(finished(dir, terminal, "Maintenance Event"), "0\n") << terminal.capture();
    const Pane pane(terminal.capture(true));
    EXPECT_EQ(pane.text(3), rule());
    EXPECT_EQ(pane.text(4), "KSWEEP20 /S     Show Current Settings");
    EXPECT_EQ(pane.text(6), "KSWEEP20        Run As Maintenance Event");
    // Thirty cells fit within the shortest of the three lines, which has 34.
    for (int row = 4; row <= 6; ++row)
        EXPECT_EQ(pane.colour(1, row, 30), lightBlue) << row;
    // The status file comes from the shell, so help itself has created nothing.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"status"});
}
