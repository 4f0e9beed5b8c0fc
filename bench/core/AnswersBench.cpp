// The MCP answer texts over the generated year of screen time and a heavy
// year of AI sessions, built in-process (no protocol): each answer for the
// last 30 days and for a 366-day range. `AgentHoursWalk` is the agents'
// hours found by walking every span of the period hour by hour, as the
// paragraph did before it read them from per-day totals (`AgentHoursTable`);
// `AgentsCard` is the agents' card alone (the period's sessions read from
// the store and laid against the agents' spans). `ScreenTimeAfterAWrite`
// asks right after a write to the store, so the facts are read afresh.

#include "core/aiusage/AgentHours.h"
#include "core/aiusage/AgentQuorlane.h"
#include "core/mcp/MCPAnswers.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "data/AISessionsData.h"
#include "data/BenchMain.h"
#include "data/YearData.h"

#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    GeneratedYear& year = GeneratedYear::shared();
    QList<AISession> sessions = generateAISessions();
    FakeClock clock { year.dayEnd(0) - 60 };
    MemorySettings settings;
    MCPScreenAnswers answers { *year.db, clock, settings, [this] { return sessions; },
        [](double) { return AIUsageReader::PlansAndLimits {}; } };
    QString app;

    int dayEndsAt() const { return settings.get(SettingKeys::dayEndsAt); }

    Fixture()
    {
        // A budget makes screen_time and app_time add their limit sentences.
        const QString key = year.data.apps.value(0);
        app = year.items.value(key).name;
        year.db->setBudget(key, 60);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

Period periodOf(int days)
{
    return { fixture().year.dayStart(days - 1), days };
}

void ScreenTime(benchmark::State& state)
{
    const Period period = periodOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().answers.screenTime(period, "the period"));
}

// The same answer right after the store changed, as after each of the
// recorder's flushes: nothing kept from the last question can be used.
void ScreenTimeAfterAWrite(benchmark::State& state)
{
    const Period period = periodOf(static_cast<int>(state.range(0)));
    const QString key = fixture().year.data.apps.value(0);
    qint64 minutes = 60;
    for (auto _ : state) {
        state.PauseTiming();
        fixture().year.db->setBudget(key, minutes ^= 1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(fixture().answers.screenTime(period, "the period"));
    }
}

void AppTime(benchmark::State& state)
{
    const Period period = periodOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().answers.appTime(fixture().app, period, "the period"));
}

void Hours(benchmark::State& state)
{
    const Period period = periodOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().answers.hours(period, "the period"));
}

void AIUsage(benchmark::State& state)
{
    const Period period = periodOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().answers.aiUsage(period, "the period", std::nullopt));
}

void AgentHoursParagraph(benchmark::State& state)
{
    const Period period = periodOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().answers.agentHours(fixture().sessions, period));
}

void AgentHoursWalk(benchmark::State& state)
{
    const Period period = periodOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(::AgentHours::walk(
            fixture().sessions, period.start, period.end(fixture().dayEndsAt()), fixture().dayEndsAt()));
}

void AgentHoursTable(benchmark::State& state)
{
    const Period period = periodOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(::AgentHours::of(fixture().sessions, fixture().dayEndsAt())
                                     ->time(period.start, period.end(fixture().dayEndsAt())));
}

void AgentsCard(benchmark::State& state)
{
    const Period period = periodOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            AgentQuorlane::compute(fixture().sessions, period, fixture().dayEndsAt(), *fixture().year.db));
}

} // namespace

BENCHMARK(ScreenTime)->Arg(30)->Arg(366)->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenTimeAfterAWrite)->Arg(30)->Arg(366)->Unit(benchmark::kMillisecond);
BENCHMARK(AppTime)->Arg(30)->Arg(366)->Unit(benchmark::kMillisecond);
BENCHMARK(Hours)->Arg(30)->Arg(366)->Unit(benchmark::kMillisecond);
BENCHMARK(AIUsage)->Arg(30)->Arg(366)->Unit(benchmark::kMillisecond);
BENCHMARK(AgentHoursParagraph)->Arg(30)->Arg(366)->Unit(benchmark::kMillisecond);
BENCHMARK(AgentHoursWalk)->Arg(30)->Arg(366)->Unit(benchmark::kMillisecond);
BENCHMARK(AgentHoursTable)->Arg(30)->Arg(366)->Unit(benchmark::kMillisecond);
BENCHMARK(AgentsCard)->Arg(30)->Arg(366)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
