// The record decoders and readMessageEnds on arbitrary bytes: every layout
// decodes any input, encodes back to its own size, and decoding what it
// encodes changes nothing more; the ends of a base agree with its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/message_ends.h"
#include "common/records.h"
#include "tests/doubles/memory_directory.h"

namespace {

// Unlike assert, this check stays in force when NDEBUG is defined, and the abort is what the
// fuzzer reports as a crash.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The input is not compared with its own encoding, since it may be shorter or longer than a
// record; only the second encoding must equal the first.
template <typename Record> void roundTrip(std::string_view bytes)
{
    const std::string once = Record::decode(bytes).encode();
    require(once.size() == Record::size);
    require(Record::decode(once).encode() == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    roundTrip<common::AreaRecord>(bytes);
    roundTrip<common::AreaDateRecord>(bytes);
    roundTrip<common::MaintSettings>(bytes);
    roundTrip<common::UserRecord>(bytes);
    roundTrip<common::MessageRecord>(bytes);

    testing_doubles::MemoryDirectory files;
    // The letter c goes with area 3 in the call below, so the two must change together.
    files.put("msgc.dat", std::string(bytes));
    platform::FileFailure failure;
    const auto ends = common::readMessageEnds(files, 3, failure);
    require(ends.has_value());
    // The division drops a cut record at the end: two and a half records count as 2, with last
    // index 1, and less than one record gives index -1.
    const auto records = static_cast<std::int64_t>(size / common::MessageRecord::size);
    require(ends->lastMessageIndex == records - 1);
    if (records > 0) {
        require(ends->record0Number == common::MessageRecord::decode(bytes).number);
        // The view runs on over any cut record, so decode must stop at its own size.
        require(ends->lastRecord.encode() ==
                common::MessageRecord::decode(
                    bytes.substr(static_cast<std::size_t>(records - 1) * common::MessageRecord::size))
                    .encode());
    } else {
        require(ends->record0Number == 0);
    }
    // The overload that takes an open file must give the same answers.
    auto file = files.open("msgc.dat", platform::Directory::Creation::none).file;
    require(file != nullptr);
    const auto open = common::readMessageEnds(*file);
    require(open.has_value() && open->lastMessageIndex == ends->lastMessageIndex &&
            open->record0Number == ends->record0Number);
    return 0;
}
