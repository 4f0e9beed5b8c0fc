// The MCP answer texts over the generated year of screen time and a heavy
// year of AI sessions, built in-process (no protocol): each answer for the
// last 30 days and for a 366-day range. `AgentHoursWalk` is the agents'
// hours found by walking every span of the period hour by hour, as the
// paragraph did before it read them from per-day totals (`AgentHoursTable`);
// `AgentsCard` is the agents' card alone (the period's sessions read from
// the store and laid against the agents' spans). `ScreenTimeAfterAWrite`
// asks right after the recorder's flush (the latest session's end moved),
// so only the last day's sessions are read again; `ScreenTimeAfterAnOldEdit`
// right after a session 20 days back changed, so the period is read afresh;
// `ScreenTimeAfterALimitWrite` right after a write that changed no session.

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

// The id of the first session that starts at or after `from`.
qint64 sessionFrom(double from)
{
    Statement st
        = fixture().year.db->prepare("SELECT id FROM session WHERE start >= ? ORDER BY start LIMIT 1", { from });
    return st.next() ? st.integer(0) : 0;
}

// The same answer right after a session changed its end by a second, back
// and forth.
void screenTimeAfterEndMoved(benchmark::State& state, qint64 id)
{
    const Period period = periodOf(static_cast<int>(state.range(0)));
    Database& db = *fixture().year.db;
    Statement read = db.prepare("SELECT end FROM session WHERE id = ?", { id });
    const double end = read.next() ? read.real(0) : 0;
    read = Statement();
    benchmark::DoNotOptimize(fixture().answers.screenTime(period, "the period"));
    double moved = 1;
    for (auto _ : state) {
        state.PauseTiming();
        db.setEnd(id, end + (moved = 1 - moved));
        state.ResumeTiming();
        benchmark::DoNotOptimize(fixture().answers.screenTime(period, "the period"));
    }
    db.setEnd(id, end);
}

// The recorder moves the end of the latest session.
void ScreenTimeAfterAWrite(benchmark::State& state)
{
    Statement latest = fixture().year.db->prepare("SELECT id FROM session ORDER BY start DESC LIMIT 1");
    const qint64 id = latest.next() ? latest.integer(0) : 0;
    latest = Statement();
    screenTimeAfterEndMoved(state, id);
}

void ScreenTimeAfterAnOldEdit(benchmark::State& state)
{
    screenTimeAfterEndMoved(state, sessionFrom(fixture().year.dayStart(20)));
}

void ScreenTimeAfterALimitWrite(benchmark::State& state)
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
BENCHMARK(ScreenTimeAfterAnOldEdit)->Arg(30)->Arg(366)->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenTimeAfterALimitWrite)->Arg(30)->Arg(366)->Unit(benchmark::kMillisecond);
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
