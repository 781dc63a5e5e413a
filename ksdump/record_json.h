#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ksdump/file_kind.h"
#include "ksdump/problems.h"
#include "platform/year_window.h"

namespace ksdump {

// One record of a door file as JSON, texts as UTF-8 of their code page 437
// characters. The document is made once per file and filled anew from
// each record's bytes, so that a file of any size costs no more memory than
// one record, and little time beyond the bytes.
class RecordJson {
public:
    // For main.dat, main2.dat, user.dat and the message bases; each door
    // date gets its ISO form beside it, its year read in `years`.
    RecordJson(Kind kind, Layout layout, const platform::YearWindow &years = {});

    std::size_t recordSize() const { return size_; }
    // "areas", "dates", "users" or "messages": the list the records form.
    const char *listName() const;
    // Record `index` from its bytes; valid until the next call.
    const Json &decode(std::int64_t index, std::string_view bytes);
    // What is wrong with the record's texts, when a length is too long.
    std::optional<std::string> damage(std::string_view bytes) const;

private:
    Kind kind_;
    Layout layout_;
    platform::YearWindow years_;
    std::size_t size_;
    Json document_;
    // The members filled per record.
    std::vector<Json *> texts_;
    std::vector<Json *> numbers_;
    std::vector<Json *> words_;
    Json *record_ = nullptr;
    Json *area_ = nullptr;
    Json *sentinel_ = nullptr;
    Json *iso_ = nullptr;
};

// The ISO form of a door's MMDDYY, and of a stamp's MM/DD/YY, read in
// `years`; null where it is no day of the calendar in them.
Json isoDateJson(std::string_view compactDate, const platform::YearWindow &years);
Json stampIsoJson(std::string_view stamp, const platform::YearWindow &years);

// The "settings" of a maint.dat of `held` bytes (at most one record): only
// what the file holds, since the programs read a short record's missing
// bytes as zeros, which is no setting anyone made.
Json settingsJson(std::string_view held);

} // namespace ksdump
