#include <algorithm>
#include <string>

#include "common/program_end.h"
#include "ksweep/maintenance_run.h"

namespace ksweep {

namespace {

// Keys that never reach an answer: no character, bell, tab, line feed, form
// feed, Esc and the separators after it.
bool ignoredKey(int key)
{
    return key == 0 || key == 7 || key == 9 || key == 10 || key == 12 || (key >= 27 && key <= 31);
}

} // namespace

int MaintenanceRun::readKeyOrEnd()
{
    const int key = host.keyboard.readKey();
    // Without keys no dialogue can finish; the answers given so far are
    // dropped, so maint.dat keeps what it held.
    if (key == platform::Keyboard::endOfInput)
        common::endProgram(1, "KSWEEP20: input ended; settings not saved");
    return key;
}

std::string MaintenanceRun::inputLine(std::int16_t maxLength)
{
    constexpr int backspaceKey = 8;
    constexpr int enterKey = 13;
    // No answer is ever longer than the door's longest input line.
    constexpr int longestAnswer = 80;
    const std::size_t limit = static_cast<std::size_t>(std::clamp<int>(maxLength, 0, longestAnswer));
    std::string answer;
    for (;;) {
        const int key = readKeyOrEnd();
        if (key < 0 || key > 255 || ignoredKey(key))
            continue;
        if (key == enterKey) {
            host.console.lineEnd();
            return answer;
        }
        if (key == backspaceKey) {
            if (!answer.empty()) {
                answer.pop_back();
                host.console.backspace();
            }
            continue;
        }
        if (answer.size() >= limit)
            continue;
        answer += static_cast<char>(key);
        host.console.write(std::string(1, static_cast<char>(key)));
    }
}

} // namespace ksweep
