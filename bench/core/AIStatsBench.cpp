// Statistics of a period over a year of AI sessions with a million hourly
// buckets: every computation walks all buckets once (the day table and the
// streaks cover the whole history), so the period length changes little.
#include "core/aiusage/AIStats.h"
#include "core/aiusage/PlanValue.h"
#include "core/daymodel/LogicalDay.h"
#include "core/seams/Settings.h"
#include "data/AISessionsData.h"
#include "data/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QDate>

namespace {

const QList<AISession>& year()
{
    static const QList<AISession> sessions = generateAISessions(1);
    return sessions;
}

const QDate lastDay(2026, 12, 13);

void computeStats(benchmark::State& state)
{
    const QList<AISession>& sessions = year();
    const int days = static_cast<int>(state.range(0));
    const int dayEndsAt = static_cast<int>(state.range(1));
    const double start = LogicalDay::startOfDate(lastDay.addDays(1 - days), dayEndsAt);
    const double now = LogicalDay::startOfDate(lastDay, dayEndsAt) + 15 * 3600;
    for (auto _ : state) {
        AIStats stats = AIStats::compute(sessions, { start, days }, dayEndsAt, now);
        benchmark::DoNotOptimize(stats);
    }
    state.counters["buckets"] = static_cast<double>(bucketCount(sessions));
    state.counters["sessions"] = static_cast<double>(sessions.size());
    state.counters["buckets/s"]
        = benchmark::Counter(static_cast<double>(bucketCount(sessions)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(computeStats)
    ->ArgNames({ "days", "H" })
    ->Args({ 1, 0 })
    ->Args({ 7, 0 })
    ->Args({ 30, 0 })
    ->Args({ 365, 0 })
    ->Args({ 30, 4 })
    ->Unit(benchmark::kMillisecond);

void statsAndPlanValue(benchmark::State& state)
{
    const QList<AISession>& sessions = year();
    MemorySettings settings;
    const QList<AIPlan> plans = { { AITool::claude, "Max 20x", 200 }, { AITool::codex, "Plus", 20 } };
    const double start = LogicalDay::startOfDate(lastDay.addDays(-29), 0);
    for (auto _ : state) {
        const AIStats stats = AIStats::compute(sessions, { start, 30 }, 0, start);
        PlanValue value = PlanValue::compute(stats, plans, 30, settings);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(statsAndPlanValue)->Unit(benchmark::kMillisecond);

void generateYear(benchmark::State& state)
{
    for (auto _ : state) {
        QList<AISession> sessions = generateAISessions(1);
        benchmark::DoNotOptimize(sessions);
    }
}
BENCHMARK(generateYear)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
