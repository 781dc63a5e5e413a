#pragma once

#include <string>

#include "ksdump/file_dump.h"
#include "ksdump/output.h"

namespace ksdump {

// The file view as one JSON document, {"files": [...]}, written as it
// goes: each file's members, then its records one a line, each made by
// nlohmann-json, then its "problem". finish() closes the document.
class JsonDump : public DumpSink {
public:
    explicit JsonDump(Output &out);

    void unreadable(const std::string &name, const std::string &problem) override;
    void begin(const Json &header, const char *list, std::int64_t records) override;
    void settings(const Json &settings) override;
    void record(const Json &record) override;
    void end(const Json &problem) override;
    void finish();

private:
    void nextFile();

    Output &out_;
    bool firstFile_ = true;
    bool inList_ = false;
    bool firstRecord_ = true;
};

// A whole document as ksdump writes one: two blanks a level, and any byte
// that is no UTF-8 (a name given on the command line) replaced.
std::string asJson(const Json &document);

} // namespace ksdump
