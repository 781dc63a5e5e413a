#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_layouts.h"
#include "platform/directory.h"

namespace ksdump {

using common::Layout;

// One field of a record as ksdump shows it: a member of the record's JSON,
// read from the place its layout gives. Only the place of its form is set.
struct ShownField {
    enum class Form {
        text,   // a counted text
        number, // a signed 16-bit integer
        word,   // an unsigned 16-bit integer
        words,  // a run of unsigned 16-bit integers, as a list
        texts,  // a run of counted texts, as a list
    };
    // A door date (a text), shown with its ISO form beside it as key + "Iso".
    enum class Date {
        none,
        compact, // MMDDYY
        stamp,   // MM/DD/YY  HH:MM
    };
    Form form;
    std::string key;
    Date date = Date::none;
    common::TextField text{};
    common::WordField word{};
    common::WordRun words{};
    common::TextRun texts{};
};

// A record layout as ksdump reads it, from its table in record_layouts.h.
struct RecordShape {
    std::size_t size;
    std::vector<ShownField> fields; // in record order
    // The first text whose length byte exceeds its capacity, as
    // common::firstOverlongText finds it.
    std::optional<common::TextField> (*firstOverlong)(std::string_view record);
};

// A name a door file goes by, in lower case. A '?' stands for the letter
// of an area from 1 to `areas`; a name fixed to `layout` is one of the
// upgrade's new files, which is written in that layout only.
struct DoorFileName {
    std::string_view pattern;
    int areas = 0;
    std::optional<Layout> layout = std::nullopt;
};

// One kind of door file: its names, its layouts, and how ksdump titles
// and shows it.
struct DoorFile {
    std::vector<DoorFileName> names;
    const char *title; // the header's "kind": "area directory"
    // The JSON list its records form ("areas"); none for the one record of
    // settings, which is shown by settingsJson.
    const char *list;
    const RecordShape *current;
    // Nothing where only the 2.0 layout is known.
    const RecordShape *previous;
    // One record an area, sixteen of them (eight in the previous layout):
    // each record is shown with its area, and another count is noted with
    // the word for a record, one and many.
    bool recordPerArea = false;
    const char *countedOne = nullptr;
    const char *countedMany = nullptr;
    // A message base: a lone record numbered -1 is an empty base's
    // placeholder.
    bool messageBase = false;
    // Each record shows what its owner and name mark ("vacant", ...).
    bool sentinel = false;
    // For a file whose size is whole records of both layouts: which one it
    // is, by the upgrade's own test of its texts (nothing on a read error).
    std::optional<Layout> (*whenBothFit)(platform::File &) = nullptr;

    const RecordShape &shape(Layout layout) const { return layout == Layout::current ? *current : *previous; }
};

extern const DoorFile areaDirectory;
extern const DoorFile userFile;
extern const DoorFile messageBase;

// Every door file ksdump knows.
const std::vector<const DoorFile *> &doorFiles();

} // namespace ksdump
