/*
 * Finds the number of an area's first message and the index and contents of its last record by
 * reading only record 0 and the record at count - 1. One overload opens the base by name, the
 * other uses a file the caller holds. Both count through recordCount, so a partial record at the
 * end is never taken for the last message.
 */
#include "common/message_ends.h"

#include "common/area_names.h"
#include "common/record_io.h"

namespace common {

std::optional<MessageEnds> readMessageEnds(platform::Directory &files, int area, platform::FileFailure &failure)
{
    // Fixed by the door: the base is opened twice, once for each end, and
    // each open stands on its own (the two may even see different files).
    const std::string name = messageBaseName(area);
    using Creation = platform::Directory::Creation;
    MessageEnds ends;

    if (platform::Opened file = files.open(name, Creation::none)) {
        const std::int64_t count = recordCount(*file, MessageRecord::size);
        MessageRecord first;
        // A count of -1 means the size could not be taken, which must not pass for an empty base.
        if (count < 0 || (count > 0 && !readRecordAs(*file, 0, first))) {
            failure = file->failure();
            return std::nullopt;
        }
        if (count > 0)
            ends.record0Number = first.number;
        file->close();
    }

    if (platform::Opened file = files.open(name, Creation::none)) {
        const std::int64_t count = recordCount(*file, MessageRecord::size);
        // Ten records give index 9; with none it stays -1 and the read below is skipped.
        if (count > 0)
            ends.lastMessageIndex = count - 1;
        if (count < 0 || (count > 0 && !readRecordAs(*file, ends.lastMessageIndex, ends.lastRecord))) {
            failure = file->failure();
            return std::nullopt;
        }
        file->close();
    }
    return ends;
}

std::optional<MessageEnds> readMessageEnds(platform::File &file)
{
    MessageEnds ends;
    const std::int64_t count = recordCount(file, MessageRecord::size);
    if (count < 0)
        return std::nullopt;
    if (count == 0)
        return ends;
    MessageRecord first;
    if (!readRecordAs(file, 0, first))
        return std::nullopt;
    ends.record0Number = first.number;
    ends.lastMessageIndex = count - 1;
    if (!readRecordAs(file, ends.lastMessageIndex, ends.lastRecord))
        return std::nullopt;
    return ends;
}

} // namespace common
