#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ksweep {

// Builds one JSON document (RFC 8259), two blanks a level, to be written
// through the console a line at a time. Texts of the door's files are
// given as their code page 437 bytes: the bytes 128 to 255 stay as they
// are, and the console shows each as its glyph in UTF-8 (platform/cp437.h);
// the control codes 1 to 31 and 127 are written as \u escapes of their
// glyphs, 0 as a blank, as the console shows them. So the document reaches
// standard output as UTF-8 of the glyphs, and its line ends are its only
// control bytes. Every other text (a path) is UTF-8 and is written as
// ASCII, its other characters as \u escapes (an invalid byte as U+FFFD).
class JsonWriter {
public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // A member's name (ASCII), before its value.
    void key(std::string_view name);

    void doorText(std::string_view cp437);
    void text(std::string_view utf8);
    void number(std::int64_t value);
    void boolean(bool value);
    void null();

    // The document so far, lines ended by '\n'.
    const std::string &document() const { return out_; }

private:
    void open(char bracket);
    void close(char bracket);
    // The separator and line break before a value, unless it follows its key.
    void beforeValue();
    void newLine();
    void appendString(std::string_view utf8);

    std::string out_;
    // Per level open: whether it holds a value yet.
    std::vector<bool> filled_;
    bool afterKey_ = false;
};

} // namespace ksweep
