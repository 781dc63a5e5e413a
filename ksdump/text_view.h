#pragma once

#include <string>

#include "ksdump/file_dump.h"
#include "ksdump/output.h"

namespace ksdump {

// The readable form of the file view, written record by record: texts in
// double quotes (so that blanks at their ends show, a quote and a
// backslash inside escaped as \" and \\), one field a line, a blank line
// between two files.
class TextDump : public DumpSink {
public:
    explicit TextDump(Output &out) : out_(out) {}

    void unreadable(const std::string &, const std::string &) override {}
    void begin(const Json &header, const char *list, std::int64_t records) override;
    void settings(const Json &settings) override;
    void record(const Json &record) override;
    void end(const Json &) override {}

private:
    Output &out_;
    bool first_ = true;
};

// The readable form of the door at a glance (dumpDoor's document).
std::string renderDoor(const Json &door);

} // namespace ksdump
