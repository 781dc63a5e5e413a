#include <algorithm>
#include <string>

#include "common/program_end.h"
#include "ksweep/input_line.h"
#include "ksweep/program_name.h"

namespace ksweep {

namespace {

// Keys that never reach an answer: no character, bell, tab, line feed, form
// feed, Esc and the separators after it.
bool ignoredKey(int key)
{
    return key == 0 || key == 7 || key == 9 || key == 10 || key == 12 || (key >= 27 && key <= 31);
}

} // namespace

void endAtEndOfInput()
{
    // Nothing is saved, so maint.dat keeps what it held.
    common::endProgram(1, std::string(programName) + ": input ended; settings not saved");
}

std::string inputLine(platform::Console &console, platform::Keyboard &keyboard, std::int16_t maxLength)
{
    constexpr int backspaceKey = 8;
    constexpr int enterKey = 13;
    // No answer is ever longer than the door's longest input line.
    constexpr int longestAnswer = 80;
    const std::size_t limit = static_cast<std::size_t>(std::clamp<int>(maxLength, 0, longestAnswer));
    std::string answer;
    for (;;) {
        const int key = keyboard.readKey();
        if (key == platform::Keyboard::endOfInput)
            endAtEndOfInput();
        if (key < 0 || key > 255 || ignoredKey(key))
            continue;
        if (key == enterKey) {
            console.lineEnd();
            return answer;
        }
        if (key == backspaceKey) {
            if (!answer.empty()) {
                answer.pop_back();
                console.backspace();
            }
            continue;
        }
        if (answer.size() >= limit)
            continue;
        answer += static_cast<char>(key);
        console.write(std::string(1, static_cast<char>(key)));
    }
}

} // namespace ksweep
