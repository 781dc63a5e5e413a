/*
 * Sums up the removal journal in a folder as one Json object for the door view. It opens the
 * journal read-only, reads a bounded number of bytes and lets RemovalJournal::decode judge them;
 * only a successful decode turns the state to pending.
 */
#include "ksdump/journal_summary.h"

#include <cstdint>
#include <string>

#include "common/area_names.h"
#include "ksweep/removal_journal.h"
#include "platform/cp437.h"
#include "platform/posix_read_only.h"

namespace ksdump {

Json journalSummary(const std::string &folder)
{
    const std::string name(ksweep::journalName);
    auto opened = platform::openReadOnly(folder, name);
    if (!opened.file && opened.error == "not found")
        return nullptr;
    // The members are all set up front, so each later return gives the same set, with null where
    // nothing is known.
    Json journal = {{"file", opened.file ? opened.foundName : name},
                    {"state", "unusable"},
                    {"area", nullptr},
                    {"name", nullptr},
                    {"problem", nullptr}};
    if (!opened.file) {
        journal["problem"] = opened.error;
        return journal;
    }
    // Read as the night reads it: never past the longest journal it writes.
    std::string bytes(ksweep::journalSizeLimit + 1, '\0');
    // The buffer is one byte over the limit, which tells a journal of exactly the limit from a
    // longer one.
    const std::int64_t read = opened.file->readAt(0, bytes.data(), bytes.size());
    std::string problem;
    if (read < 0) {
        problem = "it cannot be read";
    } else if (read > static_cast<std::int64_t>(ksweep::journalSizeLimit)) {
        problem = "it is longer than any journal KSWEEP20 writes";
    } else {
        // Cuts off the unused zero bytes, which decode would otherwise take as part of the
        // journal.
        bytes.resize(static_cast<std::size_t>(read));
        if (const auto decoded = ksweep::RemovalJournal::decode(bytes, problem)) {
            journal["state"] = "pending";
            journal["area"] = std::string(1, common::areaLetter(decoded->area));
            std::string areaName;
            platform::appendCp437AsUtf8(areaName, decoded->areaName);
            journal["name"] = std::move(areaName);
            return journal;
        }
    }
    journal["problem"] = problem;
    return journal;
}

} // namespace ksdump
