// The application model on a generated year of data: the refresh that runs
// every 30 seconds and after every recorded change, the first refresh of a
// process (which walks the streak back through the history), and a month of
// day totals.

#include "core/app/AppModel.h"
#include "core/app/Notifier.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/MachineInfo.h"
#include "core/seams/Settings.h"
#include "data/YearData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

namespace {

struct Year {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    YearData data;
    MemorySettings settings;
    FakeClock clock;
    FixedMachineInfo machine;
    std::unique_ptr<Notifier> notifier;

    Year()
    {
        db = std::make_unique<Database>(dir.path() + "/year.sqlite");
        data = generateYear(*db, 1);
        // Half past eight in the evening of the last generated day.
        clock.set(LogicalDay::startOfDate(data.lastDay, 0) + 20.5 * 3600);
        machine.fullName = QStringLiteral("Ann Example");
        machine.product = "ThinkPad X1 Carbon";
        // A few daily limits, so every refresh also checks them.
        for (int i = 0; i < 5 && i < data.apps.size(); ++i)
            db->setBudget(data.apps[i], 600);
        notifier = std::make_unique<Notifier>(nullptr, settings, clock);
    }

    std::unique_ptr<AppModel> model()
    {
        AppModel::Services services;
        services.db = db.get();
        services.settings = &settings;
        services.clock = &clock;
        services.machine = &machine;
        services.notifier = notifier.get();
        return std::make_unique<AppModel>(services);
    }
};

Year& year()
{
    static Year instance;
    return instance;
}

// The steady state: every card decoded once, the streak's past days known.
void Refresh(benchmark::State& state)
{
    std::unique_ptr<AppModel> model = year().model();
    model->refresh();
    for (auto _ : state)
        model->refresh();
    state.counters["cards"] = static_cast<double>(model->cards().size());
    state.counters["streak"] = static_cast<double>(model->streak(model->dayStart(year().clock.now())));
}
BENCHMARK(Refresh)->Unit(benchmark::kMillisecond);

// A refresh after a write (the tracker's minute flush): the cards are read
// again but none is decoded.
void RefreshAfterAWrite(benchmark::State& state)
{
    std::unique_ptr<AppModel> model = year().model();
    model->refresh();
    Database& db = *year().db;
    const std::optional<qint64> row = db.insertSession(
        QStringLiteral("org.example.Bench"), std::nullopt, year().clock.now() - 60, year().clock.now() - 60);
    double end = year().clock.now() - 60;
    for (auto _ : state) {
        state.PauseTiming();
        end += 0.001;
        db.setEnd(*row, end);
        state.ResumeTiming();
        model->refresh();
    }
    db.deleteSession(*row);
    Statement size = db.prepare("SELECT AVG(LENGTH(summary)) FROM card");
    state.counters["cardBytes"] = size.next() ? size.real(0) : 0;
}
BENCHMARK(RefreshAfterAWrite)->Unit(benchmark::kMillisecond);

// A process's first refresh: all cards decoded, the streak walked back.
void FirstRefresh(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<AppModel> model = year().model();
        state.ResumeTiming();
        model->refresh();
        benchmark::DoNotOptimize(model->revision());
    }
}
BENCHMARK(FirstRefresh)->Unit(benchmark::kMillisecond);

// One past day's summary (the streak's verdicts already known): what a screen
// pays per day it shows, and what the streak pays per day it cannot answer
// from its cache.
void SummaryOfADay(benchmark::State& state)
{
    std::unique_ptr<AppModel> model = year().model();
    model->refresh();
    const double day = LogicalDay::startOfDate(year().data.lastDay.addDays(-static_cast<int>(state.range(0))), 0);
    model->streak(day);
    for (auto _ : state)
        benchmark::DoNotOptimize(model->summary(day, year().clock.now()));
}
BENCHMARK(SummaryOfADay)->Arg(1)->Arg(180)->Unit(benchmark::kMillisecond);

// The 31 daily totals of a month's heat map.
void MonthOfDayTotals(benchmark::State& state)
{
    std::unique_ptr<AppModel> model = year().model();
    const double start = LogicalDay::startOfDate(year().data.lastDay.addDays(-30), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(model->dayTotals(start, 31));
}
BENCHMARK(MonthOfDayTotals)->Unit(benchmark::kMillisecond);

// The same figures the way the store answers one day: 31 totals queries.
void MonthOfDayTotalsPerDay(benchmark::State& state)
{
    const QDate first = year().data.lastDay.addDays(-30);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < 31; ++i) {
            const double from = LogicalDay::startOfDate(first.addDays(i), 0);
            for (double seconds : year().db->totals(from, LogicalDay::startOfDate(first.addDays(i + 1), 0)))
                sum += seconds;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(MonthOfDayTotalsPerDay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
