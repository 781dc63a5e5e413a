// How long the per-record and per-count work takes; run by hand:
//   ./build/benchmarks/kestle_benchmarks
#include <benchmark/benchmark.h>

#include "common/records.h"
#include "ksweep/day_count.h"

namespace {

// The longest walk there is: six years of days that never meet the end,
// 2,190 steps, which the count no longer takes one by one.
void worstCaseCount(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ksweep::countDays("010194", "999999"));
}
BENCHMARK(worstCaseCount);

// The longest count of the opened window, 36,499 days, from a start the
// walk first steps into a written day (day 00).
void longestOpenedCount(benchmark::State &state)
{
    const platform::YearWindow opened{1994, platform::openedWindowLast};
    for (auto _ : state)
        benchmark::DoNotOptimize(ksweep::countDays("010094", "123193", opened));
}
BENCHMARK(longestOpenedCount);

// A night counts up to three dates per area: sixteen areas, a year back.
void nightOfCounts(benchmark::State &state)
{
    for (auto _ : state)
        for (int area = 0; area < 16 * 3; ++area)
            benchmark::DoNotOptimize(ksweep::countDays("030595", "030596"));
}
BENCHMARK(nightOfCounts);

// Decode and encode one message record, the unit of a message-base upgrade.
void messageRecordRoundTrip(benchmark::State &state)
{
    common::MessageRecord record;
    record.from = "Night Owl";
    record.stamp = "03/05/96  14:07";
    for (auto &line : record.lines)
        line = std::string(75, 'x');
    const std::string bytes = record.encode();
    for (auto _ : state)
        benchmark::DoNotOptimize(common::MessageRecord::decode(bytes).encode());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1220);
}
BENCHMARK(messageRecordRoundTrip);

} // namespace
