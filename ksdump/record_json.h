#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ksdump/door_files.h"
#include "ksdump/problems.h"
#include "platform/year_window.h"

namespace ksdump {

// One record of a door file as JSON, texts as UTF-8 of their code page 437
// characters. The document is made once per file and filled anew from
// each record's bytes, so that a file of any size costs no more memory than
// one record, and little time beyond the bytes.
class RecordJson {
public:
    // For a door file whose records form a list (all but maint.dat); each
    // door date gets its ISO form beside it, its year read in `years`.
    RecordJson(const DoorFile &file, Layout layout, const platform::YearWindow &years = {});
    // The document's places are its own.
    RecordJson(const RecordJson &) = delete;
    RecordJson &operator=(const RecordJson &) = delete;

    std::size_t recordSize() const { return shape_.size; }
    // "areas", "dates", "users" or "messages": the list the records form.
    const char *listName() const { return file_.list; }
    // Record `index` from its bytes; valid until the next call.
    const Json &decode(std::int64_t index, std::string_view bytes);
    // What is wrong with the record's texts, when a length is too long.
    std::optional<std::string> damage(std::string_view bytes) const;

private:
    // A member of the document and the field it is read from; `iso` is the
    // ISO form beside a door date.
    struct Slot {
        const ShownField *field;
        Json *member;
        std::vector<Json *> items; // a run's, one a text or word
        Json *iso = nullptr;
    };

    const DoorFile &file_;
    const RecordShape &shape_;
    int areas_; // records that stand for an area, for "area"
    platform::YearWindow years_;
    Json document_;
    std::vector<Slot> slots_;
    Json *record_ = nullptr;
    Json *area_ = nullptr;
    Json *sentinel_ = nullptr;
    // The fields a sentinel is told from.
    const ShownField *owner_ = nullptr;
    const ShownField *name_ = nullptr;
};

// The ISO form of a door's MMDDYY, and of a stamp's MM/DD/YY, read in
// `years`; null where it is no day of the calendar in them.
Json isoDateJson(std::string_view compactDate, const platform::YearWindow &years);
Json stampIsoJson(std::string_view stamp, const platform::YearWindow &years);

// The "settings" of a maint.dat of `held` bytes (at most one record): only
// what the file holds, since the programs read a short record's missing
// bytes as zeros, which is no setting anyone made.
Json settingsJson(std::string_view held);

// What an empty base's placeholder says: "empty base, quiet since 02/01/96",
// its CompactDate as MM/DD/YY like every date shown; other bytes as they are.
std::string quietSinceText(std::string_view stamp);

} // namespace ksdump
