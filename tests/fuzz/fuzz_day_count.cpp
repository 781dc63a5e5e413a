// countDays and textToInteger on arbitrary texts: every call ends (a hang
// is a libFuzzer timeout), countDays with a count or -1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/text_to_integer.h"
#include "ksweep/day_count.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view all(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::size_t split = data[0] % (all.size() + 1);
    const std::string_view start = all.substr(0, split);
    const std::string_view end = all.substr(split);

    // Six years of 365 days from a real month and day; a month piece of 0
    // or below counts as 31 days and is carried on to month 1, which adds
    // some steps (2,222 is the most seen), never thousands.
    for (const auto &[from, to] : {std::pair{start, end}, std::pair{end, start}, std::pair{start, start}}) {
        const std::int32_t days = ksweep::countDays(from, to);
        if (days < -1 || days > 2600)
            std::abort();
        const std::int32_t opened = ksweep::countDays(from, to, {1994, platform::openedWindowLast});
        if (opened < -1 || opened > 36600)
            std::abort();
    }
    (void)common::textToInteger(start);
    (void)common::textToInteger(end);
    (void)common::textToInteger(all);
    return 0;
}
