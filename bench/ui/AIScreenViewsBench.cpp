// The AI screen on a year of AI sessions (about a million hourly buckets)
// and a year of recorded screen time: the recompute that follows a store
// publish or a period change (statistics, plan value, the agents' card and
// every value the tiles draw), the whole screen rebuilt and drawn, and the
// repaint a pointer move over the tokens chart or the agents' day pairs
// costs. Rendered offscreen into an image, as the raster engine draws a
// window.
//
//   AIScreenViewsBench [--benchmark_filter=...]

#include "core/aiusage/AIUsageStore.h"
#include "core/app/AppModel.h"
#include "core/app/Notifier.h"
#include "core/daymodel/LogicalDay.h"
#include "core/seams/Clock.h"
#include "core/theme/Animation.h"
#include "data/AISessionsData.h"
#include "data/ViewFrames.h"
#include "data/YearModel.h"
#include "ui/screens/AIScreen.h"
#include "ui/screens/AIScreenModel.h"
#include "ui/screens/AITiles.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThreadPool>

#include <memory>

namespace {

struct YearAI {
    AppModel& model;
    FakeClock& clock;
    AnimationDriver animation;
    QList<AISession> sessions;
    QList<AIPlan> plans = { { AITool::claude, "Max 20x", 200.0 }, { AITool::codex, "Plus", 20.0 } };
    QList<AILimit> limits;
    QThreadPool pool;
    std::unique_ptr<AIUsageStore> store;

    static YearAI& shared()
    {
        static YearAI instance;
        return instance;
    }

    Period period(int days) const
    {
        const double today = model.dayStart(clock.now());
        return Period::between(model.addDays(today, 1 - days), today);
    }

private:
    YearAI()
        : model(*YearModel::shared().model)
        , clock(YearModel::shared().clock)
        , animation(clock)
    {
        model.refresh();
        animation.setReduceMotion(true);
        AISessionsOptions options;
        options.lastDay = LogicalDay::dateOf(clock.now(), 0);
        sessions = generateAISessions(1, options);
        limits = { { "claude-5h", AITool::claude, "5-hour", 64, clock.now() + 7200, clock.now() - 120 },
            { "codex-week", AITool::codex, "Weekly", 81, clock.now() + 3 * 86400, clock.now() - 600 } };
        store = std::make_unique<AIUsageStore>(AIUsageStore::Dependencies {
            [this] {
                return AIUsageSnapshot { sessions, limits, { AITool::claude, AITool::codex }, plans, {} };
            },
            *YearModel::shared().notifier, YearModel::shared().settings, clock, pool });
        QEventLoop loop;
        QObject::connect(store.get(), &AIUsageStore::loadedOnceChanged, &loop, &QEventLoop::quit);
        store->refresh();
        loop.exec();
    }
};

// What the screen works out once per publish, period change, revision or
// new day: the report and every value its tiles draw.
void Recompute(benchmark::State& state)
{
    YearAI& year = YearAI::shared();
    const Period period = year.period(static_cast<int>(state.range(0)));
    const double now = year.clock.now();
    for (auto _ : state) {
        const AIReport report
            = computeAIReport({ year.sessions, year.plans, period, 0, now, year.model.settings(), year.model.db() });
        auto chips = aiSourceChips(report.stats, { AITool::claude, AITool::codex });
        auto tiles = aiHeadlineTiles(report);
        auto tokens = aiChart(report.stats.daily, period.days, true, AIMetric::tokens, now, 0);
        auto time = aiChart(report.stats.daily, period.days, true, AIMetric::time, now, 0);
        auto projects = aiProjects(report.stats);
        auto models = aiModels(report.stats);
        benchmark::DoNotOptimize(chips);
        benchmark::DoNotOptimize(tiles);
        benchmark::DoNotOptimize(tokens);
        benchmark::DoNotOptimize(time);
        benchmark::DoNotOptimize(projects);
        benchmark::DoNotOptimize(models);
    }
    state.counters["buckets"] = static_cast<double>(bucketCount(year.sessions));
}
BENCHMARK(Recompute)->ArgName("days")->Arg(1)->Arg(7)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

// The parts of the recompute on their own.
void RecomputeStats(benchmark::State& state)
{
    YearAI& year = YearAI::shared();
    const Period period = year.period(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        AIStats stats = AIStats::compute(year.sessions, period, 0, year.clock.now());
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(RecomputeStats)->ArgName("days")->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

void RecomputeAgents(benchmark::State& state)
{
    YearAI& year = YearAI::shared();
    const Period period = year.period(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto agents = AgentQuorlane::compute(year.sessions, period, 0, year.model.db());
        benchmark::DoNotOptimize(agents);
    }
}
BENCHMARK(RecomputeAgents)->ArgName("days")->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

// A new period on the open screen: recomputed, the body built anew and a
// frame drawn.
void ChangePeriod(benchmark::State& state)
{
    YearAI& year = YearAI::shared();
    AIScreen screen(ScreenServices { year.model, year.clock, year.animation, year.store.get() });
    screen.resize(1500, 1600);
    drawFrame(screen);
    const PeriodChoice target { static_cast<DatePreset::Value>(state.range(0)), 0, std::nullopt };
    for (auto _ : state) {
        screen.setChoice(target);
        drawFrame(screen);
        state.PauseTiming();
        screen.setChoice(PeriodChoice { DatePreset::today, -1, std::nullopt });
        state.ResumeTiming();
    }
}
BENCHMARK(ChangePeriod)
    ->ArgName("preset")
    ->Arg(DatePreset::week)
    ->Arg(DatePreset::month30)
    ->Unit(benchmark::kMillisecond);

// Coming back to the screen with nothing changed: shown again, it asks the
// store to re-read (the read hands back the same sessions, as the reader's
// cache does while no history file changed), the store publishes, and a
// frame is drawn. Processor time of the whole process; the re-read itself is
// the stand-in reader's, so it costs next to nothing here.
void Revisit(benchmark::State& state)
{
    YearAI& year = YearAI::shared();
    QWidget window;
    auto* screen = new AIScreen(ScreenServices { year.model, year.clock, year.animation, year.store.get() }, &window);
    screen->resize(1500, 1600);
    window.resize(1500, 1600);
    window.show();
    const auto settle = [&] {
        QEventLoop loop;
        QObject::connect(year.store.get(), &AIUsageStore::loadingChanged, &loop, &QEventLoop::quit);
        if (year.store->loading())
            loop.exec();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    screen->hide();
    screen->show();
    settle();
    drawFrame(*screen);
    for (auto _ : state) {
        screen->hide();
        screen->show();
        settle();
        drawFrame(*screen);
    }
}
BENCHMARK(Revisit)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A pointer move to another day of the tokens chart: the repaint it causes.
void ChartHover(benchmark::State& state)
{
    YearAI& year = YearAI::shared();
    const int days = static_cast<int>(state.range(0));
    const Period period = year.period(days);
    const double now = year.clock.now();
    const AIReport report
        = computeAIReport({ year.sessions, year.plans, period, 0, now, year.model.settings(), year.model.db() });
    AITokensChart chart(aiChart(report.stats.daily, days, true, AIMetric::tokens, now, 0),
        aiChart(report.stats.daily, days, true, AIMetric::time, now, 0), year.model.settings(), year.animation);
    chart.resize(1000, chart.sizeHint().height());
    int column = 0;
    for (auto _ : state) {
        chart.setHover(column, true);
        drawFrame(chart);
        chart.setHover(column, false);
        column = (column + 1) % static_cast<int>(report.stats.daily.size());
    }
}
BENCHMARK(ChartHover)->ArgName("days")->Arg(7)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

// The same over the agents' day pairs.
void PairsHover(benchmark::State& state)
{
    YearAI& year = YearAI::shared();
    const int days = static_cast<int>(state.range(0));
    const Period period = year.period(days);
    const AIReport report = computeAIReport(
        { year.sessions, year.plans, period, 0, year.clock.now(), year.model.settings(), year.model.db() });
    if (!report.agents) {
        state.SkipWithError("no agents' card");
        return;
    }
    AIDayPairs pairs(report.agents->days, report.agents->dayEndsAt);
    pairs.resize(940, pairs.sizeHint().height());
    int day = 0;
    for (auto _ : state) {
        pairs.setHover(day, true);
        drawFrame(pairs);
        pairs.setHover(day, false);
        day = (day + 1) % days;
    }
}
BENCHMARK(PairsHover)->ArgName("days")->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::reduced);
}
