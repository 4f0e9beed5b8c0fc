// Range data for the last 7, 30 and 365 days of a generated year: one query
// for the period, split per day in memory, a summary per day and one for the
// whole range, the hour profile and the previous period's total.

#include "Data/YearData.h"
#include "DayModel/LogicalDay.h"
#include "DayModel/RangeData.h"
#include "Recording/Database.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    YearData data;
    QHash<QString, ItemInfo> items;

    Store()
    {
        db = std::make_unique<Database>(dir.path() + "/year.sqlite");
        data = generateYear(*db, 1);
        items = db->items();
    }
};

Store& store()
{
    static Store instance;
    return instance;
}

void LoadRange(benchmark::State& state)
{
    Store& s = store();
    const int days = static_cast<int>(state.range(0));
    const QDate first = s.data.lastDay.addDays(1 - days);
    const Period period{LogicalDay::startOfDate(first, s.data.dayEndsAt), days};
    const double now = LogicalDay::startOfDate(s.data.lastDay.addDays(1), s.data.dayEndsAt);
    int sessions = 0;
    for (auto _ : state) {
        const RangeData range = RangeData::load(period, *s.db, s.items, s.data.dayEndsAt, now, "ADA", "BOX");
        sessions = static_cast<int>(range.summary.lines.size());
        benchmark::DoNotOptimize(range.previousTotal);
    }
    state.counters["lines"] = sessions;
}
BENCHMARK(LoadRange)->Arg(7)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

// The day-summary builder alone on one busy day, as the app runs it on every
// refresh.
void BuildDay(benchmark::State& state)
{
    Store& s = store();
    const QDate date = s.data.lastDay.addDays(-180);
    const double from = LogicalDay::startOfDate(date, s.data.dayEndsAt);
    const double to = LogicalDay::startOfDate(date.addDays(1), s.data.dayEndsAt);
    const QList<Session> sessions = s.db->sessions(from, to);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            DaySummary::build(LogicalDay::dayKey(from), from, sessions, s.items, 7, 3, to, "ADA", "BOX").total);
    }
    state.counters["sessions"] = static_cast<double>(sessions.size());
}
BENCHMARK(BuildDay)->Unit(benchmark::kMicrosecond);

// Every stored card of the year, decoded from its JSON.
void ReadCards(benchmark::State& state)
{
    Store& s = store();
    qsizetype cards = 0;
    for (auto _ : state)
        cards = s.db->cards().size();
    state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(ReadCards)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Day boundaries depend on the zone; fix it so figures are comparable.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
