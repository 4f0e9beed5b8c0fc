// Range data for the last 7, 30 and 365 days of a generated year: one query
// for the period, split per day in memory, a summary per day and one for the
// whole range, the hour profile and the previous period's total.

#include "core/daymodel/LogicalDay.h"
#include "core/daymodel/RangeData.h"
#include "core/recording/Database.h"
#include "data/BenchMain.h"
#include "data/YearData.h"

#include <benchmark/benchmark.h>

namespace {

void LoadRange(benchmark::State& state)
{
    GeneratedYear& s = GeneratedYear::shared();
    const int days = static_cast<int>(state.range(0));
    const QDate first = s.data.lastDay.addDays(1 - days);
    const Period period { LogicalDay::startOfDate(first, s.data.dayEndsAt), days };
    const double now = LogicalDay::startOfDate(s.data.lastDay.addDays(1), s.data.dayEndsAt);
    int lines = 0;
    for (auto _ : state) {
        const RangeData range = RangeData::load(period, *s.db, s.items, s.data.dayEndsAt, now, "ADA", "BOX");
        lines = static_cast<int>(range.summary.lines.size());
        benchmark::DoNotOptimize(range.previousTotal);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(LoadRange)->Arg(7)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

// The day-summary builder alone on one busy day, as the app runs it on every
// refresh.
void BuildDay(benchmark::State& state)
{
    GeneratedYear& s = GeneratedYear::shared();
    const QDate date = s.data.lastDay.addDays(-180);
    const double from = LogicalDay::startOfDate(date, s.data.dayEndsAt);
    const double to = LogicalDay::startOfDate(date.addDays(1), s.data.dayEndsAt);
    const QList<Session> sessions = s.db->sessions(from, to);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DaySummary::build(
            LogicalDay::dayKey(from, s.data.dayEndsAt), from, sessions, s.items, 7, 3, to, "ADA", "BOX")
                                     .total);
    }
    state.counters["sessions"] = static_cast<double>(sessions.size());
}
BENCHMARK(BuildDay)->Unit(benchmark::kMicrosecond);

// Every stored card of the year, decoded from its JSON.
void ReadCards(benchmark::State& state)
{
    GeneratedYear& s = GeneratedYear::shared();
    qsizetype cards = 0;
    for (auto _ : state)
        cards = s.db->cards().size();
    state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(ReadCards)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
