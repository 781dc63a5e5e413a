#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ksdump/file_kind.h"
#include "ksdump/problems.h"

namespace ksdump {

// One record of a door file as JSON, texts as UTF-8 of their code page 437
// characters. The document is made once per file and filled anew from
// each record's bytes, so that a file of any size costs no more memory than
// one record, and little time beyond the bytes.
class RecordJson {
public:
    // For main.dat, main2.dat, user.dat and the message bases.
    RecordJson(Kind kind, Layout layout);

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
    std::size_t size_;
    Json document_;
    // The members filled per record.
    std::vector<Json *> texts_;
    std::vector<Json *> numbers_;
    std::vector<Json *> words_;
    Json *record_ = nullptr;
    Json *area_ = nullptr;
    Json *sentinel_ = nullptr;
};

// The "settings" of a maint.dat of `held` bytes (at most one record): only
// what the file holds, since the programs read a short record's missing
// bytes as zeros, which is no setting anyone made.
Json settingsJson(std::string_view held);

// What an empty base's placeholder says: "empty base, quiet since 02/01/96",
// its CompactDate as MM/DD/YY like every date shown; other bytes as they are.
std::string quietSinceText(std::string_view stamp);

} // namespace ksdump
