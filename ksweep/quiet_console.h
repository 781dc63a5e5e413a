#pragma once

#include "platform/console.h"

namespace ksweep {

// The night's screen when standard output carries the report's JSON
// document instead: nothing of the screen is shown, and lines for standard
// error still go to `errors`' standard error.
class QuietConsole : public platform::Console {
public:
    explicit QuietConsole(platform::Console &errors) : errors_(errors) {}

    void clearScreen() override {}
    void setColour(int) override {}
    void moveTo(int, int) override {}
    void write(std::string_view) override {}
    void writeUtf8(std::string_view) override {}
    void lineEnd() override {}
    void backspace() override {}
    void flush() override {}
    void finish() override {}
    void writeError(std::string_view line, platform::Severity severity) override { errors_.writeError(line, severity); }

private:
    platform::Console &errors_;
};

} // namespace ksweep
