// Windowed reads of the session store on a generated year of data, each with
// the reads the app runs (indexed) and the same statements without the
// redundant lower bound, which only the index on start can serve (plain).

#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"
#include "data/BenchMain.h"
#include "data/YearData.h"

#include <benchmark/benchmark.h>

namespace {

const Database::WindowReads& readsOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? Database::indexedReads : Database::plainReads;
}

void label(benchmark::State& state)
{
    state.SetLabel(state.range(0) == 0 ? "indexed" : "plain");
}

// One day's sessions; range(1) is how many days before the last day.
void DaySessions(benchmark::State& state)
{
    GeneratedYear& s = GeneratedYear::shared();
    const double from = s.dayStart(static_cast<int>(state.range(1)));
    const double to = s.dayEnd(static_cast<int>(state.range(1)));
    std::size_t rows = 0;
    for (auto _ : state) {
        const QList<Session> sessions = s.db->sessions(from, to, readsOf(state));
        rows = sessions.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    label(state);
}
BENCHMARK(DaySessions)->ArgsProduct({ { 0, 1 }, { 0, 180 } })->Unit(benchmark::kMicrosecond);

void DayTotals(benchmark::State& state)
{
    GeneratedYear& s = GeneratedYear::shared();
    const double from = s.dayStart(static_cast<int>(state.range(1)));
    const double to = s.dayEnd(static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.db->totals(from, to, readsOf(state)));
    label(state);
}
BENCHMARK(DayTotals)->ArgsProduct({ { 0, 1 }, { 0, 180 } })->Unit(benchmark::kMicrosecond);

// A month's heat map: the totals of 31 consecutive days ending with the last.
void MonthHeatMap(benchmark::State& state)
{
    GeneratedYear& s = GeneratedYear::shared();
    for (auto _ : state) {
        for (int d = 30; d >= 0; --d)
            benchmark::DoNotOptimize(s.db->totals(s.dayStart(d), s.dayEnd(d), readsOf(state)));
    }
    label(state);
}
BENCHMARK(MonthHeatMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void WeekTotalsWithCounts(benchmark::State& state)
{
    GeneratedYear& s = GeneratedYear::shared();
    const double from = s.dayStart(6);
    const double to = s.dayEnd(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.db->totalsWithCounts(from, to, readsOf(state)));
    label(state);
}
BENCHMARK(WeekTotalsWithCounts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void AllTimeTotals(benchmark::State& state)
{
    GeneratedYear& s = GeneratedYear::shared();
    const double from = s.db->firstStart().value_or(0);
    const double to = s.dayEnd(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.db->totals(from, to, readsOf(state)));
    label(state);
}
BENCHMARK(AllTimeTotals)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Generating the year itself (a fresh file each time).
void GenerateYear(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        Database db(dir.path() + "/year.sqlite");
        benchmark::DoNotOptimize(generateYear(db, 1).sessions);
    }
}
BENCHMARK(GenerateYear)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
