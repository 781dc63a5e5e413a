#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "ksdump/file_kind.h"
#include "ksdump/problems.h"
#include "platform/directory.h"
#include "platform/year_window.h"

namespace ksdump {

// Where a file's dump goes, part by part, as the file is read: its
// header, its settings or its records one at a time, then what is wrong
// with it. Nothing of the file is kept between two records.
class DumpSink {
public:
    virtual ~DumpSink() = default;
    // A file that could not be read at all.
    virtual void unreadable(const std::string &name, const std::string &problem) = 0;
    // "file", "kind", "area" (a base's), "layout", "bytes" and, for a base,
    // "emptyBase"; then the list its records form and how many whole ones
    // the file holds (none for maint.dat).
    virtual void begin(const Json &header, const char *list, std::int64_t records) = 0;
    virtual void settings(const Json &settings) = 0;
    // "record", the fields in record order, and "placeholder" for an empty
    // base's lone record.
    virtual void record(const Json &record) = 0;
    // Null for a sound file, otherwise the sentence that says what is wrong.
    virtual void end(const Json &problem) = 0;
};

// Reads `file` record by record into `sink`, no more than its first
// `upTo` records (what is wrong with it still said of the whole file).
// `doorLayout` is the layout of the door's main.dat, for a file whose own
// size and bytes cannot tell. Door dates are read in `years` for their
// ISO forms.
void dumpFile(platform::File &file, const std::string &name, const FileKind &kind, std::optional<Layout> doorLayout,
              DumpSink &sink, std::int64_t upTo = std::numeric_limits<std::int64_t>::max(),
              const platform::YearWindow &years = {});

// How many records main.dat (in `layout`) and main2.dat hold: one an area.
std::int64_t expectedRecords(const FileKind &kind, Layout layout);
// "holds 7 areas, 8 expected" for main.dat or main2.dat of another count.
std::optional<std::string> countNote(const FileKind &kind, Layout layout, std::int64_t whole);

// A dump kept whole, for the small files the door at a glance reads:
// the header's members, the list (or "settings") and "problem".
class KeptDump : public DumpSink {
public:
    void unreadable(const std::string &name, const std::string &problem) override;
    void begin(const Json &header, const char *list, std::int64_t records) override;
    void settings(const Json &settings) override { dump["settings"] = settings; }
    void record(const Json &record) override { dump[list_].push_back(record); }
    void end(const Json &problem) override { dump["problem"] = problem; }

    Json dump = Json::object();

private:
    std::string list_;
};

} // namespace ksdump
