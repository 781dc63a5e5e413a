#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/program_end.h"
#include "platform/host.h"
#include "tests/doubles/memory_directory.h"
#include "tests/doubles/screen_console.h"
#include "tests/doubles/scripted_directory_lock.h"

namespace testing_doubles {

// A clock that stands where the test set it; waits are recorded, not slept.
class FixedClock : public platform::Clock {
public:
    platform::DateTime time{1996, 3, 5, 14, 7};
    std::vector<int> waits;
    std::int64_t seconds = 1766620800; // 2025-12-25 00:00 UTC, the host's own time
    bool set = false;                  // as by KESTLE_CLOCK
    platform::YearWindow years;        // as by KESTLE_YEARS

    platform::DateTime now() override { return time; }
    bool isSet() const override { return set; }
    platform::YearWindow yearWindow() const override { return years; }
    std::int64_t systemSeconds() override { return seconds; }
    void sleepMilliseconds(int milliseconds) override { waits.push_back(milliseconds); }
};

// Keys given by the test, then the end of input.
class ScriptedKeyboard : public platform::Keyboard {
public:
    std::deque<int> keys;

    // Bytes of `text` as keys; "\n" stands for Enter (13).
    void type(std::string_view text)
    {
        for (char c : text)
            keys.push_back(c == '\n' ? 13 : static_cast<unsigned char>(c));
    }
    int readKey() override
    {
        if (keys.empty())
            return endOfInput;
        const int key = keys.front();
        keys.pop_front();
        return key;
    }
};

// Records the Ctrl-Break switch, the depth of critical sections and the
// end note in force.
class RecordingSignals : public platform::Signals {
public:
    bool breakOff = false;
    int depth = 0;
    int sections = 0;
    std::string endNote;

    void switchOffBreak() override { breakOff = true; }
    void holdTermination() override
    {
        if (depth++ == 0)
            ++sections;
    }
    void releaseTermination() override
    {
        if (--depth == 0)
            notesAtRelease.push_back(endNote);
    }
    void setEndNote(std::string_view line) override { endNote = line; }
    // The end note as each outermost section was left: what a signal held
    // in it would have been told.
    std::vector<std::string> notesAtRelease;
};

// All the doubles, wired as a Host.
struct TestHost {
    ScreenConsole console;
    ScriptedKeyboard keyboard;
    FixedClock clock;
    MemoryDirectory files;
    RecordingSignals signals;
    ScriptedDirectoryLock lock;
    platform::Host host{console, keyboard, clock, files, files, signals, lock};
};

// Runs `body` as the programs run theirs: the exit status it ends with (0
// when it returns), and then its warnings and reason on standard error.
inline int runProgram(platform::Host &host, const std::function<void()> &body)
{
    common::ProgramMessages messages{"KSWEEP20", {}};
    return common::runProgram(host, messages, body);
}

} // namespace testing_doubles
