// Windowed reads of the session store on a generated year of data, each with
// the reads the app runs (indexed) and the same statements without the
// redundant lower bound, which only the index on start can serve (plain).

#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"
#include "core/recording/DayTotals.h"
#include "data/BenchMain.h"
#include "data/YearData.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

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

// A copy of the year whose finished days are kept (DayTotals), at 08:00 on
// the day after its last; the shared year keeps none.
struct KeptYear {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    double now = 0;

    static KeptYear& shared()
    {
        static KeptYear* year = new KeptYear(); // lives as long as the process
        return *year;
    }

    // Forgets the kept days from `from` on, as if they had never been made.
    void forgetFrom(double from)
    {
        db->prepare("DELETE FROM day_total WHERE day_start >= ?", { from }).step();
        db->prepare("DELETE FROM day_span WHERE day_start >= ?", { from }).step();
    }

private:
    KeptYear()
    {
        GeneratedYear& year = GeneratedYear::shared();
        const QString path = dir.path() + "/kept.sqlite";
        year.db->prepare("VACUUM INTO ?", { path }).step();
        db = std::make_unique<Database>(path);
        now = year.dayEnd(0) + 8 * 3600;
        DayTotals::keep(*db, year.data.dayEndsAt, now);
    }
};

// All time as the Apps & Sites list reads it: range(0) 0 through the kept
// days, 1 from the sessions (the indexed read on a store without kept days),
// 2 the plain read.
void AllTimeTotalsWithCounts(benchmark::State& state)
{
    KeptYear& kept = KeptYear::shared();
    const Database& db = state.range(0) == 0 ? *kept.db : *GeneratedYear::shared().db;
    const Database::WindowReads& reads = state.range(0) == 2 ? Database::plainReads : Database::indexedReads;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.totalsWithCounts(0, kept.now, reads));
    state.SetLabel(state.range(0) == 0 ? "kept days" : state.range(0) == 1 ? "sessions" : "plain");
}
BENCHMARK(AllTimeTotalsWithCounts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void AllTimeTotalsKept(benchmark::State& state)
{
    KeptYear& kept = KeptYear::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(kept.db->totals(0, kept.now));
}
BENCHMARK(AllTimeTotalsKept)->Unit(benchmark::kMillisecond);

// One day's totals (the last, a kept day) and the hour before `now` (no kept
// day fits): range(0) 0 on the store with kept days, 1 on the one without.
void ShortWindowTotals(benchmark::State& state)
{
    KeptYear& kept = KeptYear::shared();
    GeneratedYear& year = GeneratedYear::shared();
    const Database& db = state.range(0) == 0 ? *kept.db : *year.db;
    const bool day = state.range(1) == 0;
    const double from = day ? year.dayStart(0) : year.dayEnd(0) - 3600;
    const double to = day ? year.dayEnd(0) : year.dayEnd(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.totals(from, to));
    state.SetLabel(std::string(state.range(0) == 0 ? "kept days" : "sessions") + (day ? ", a day" : ", an hour"));
}
BENCHMARK(ShortWindowTotals)->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMicrosecond);

// keep(): range(0) 0 from nothing (all 365 days), 1 after one finished day,
// 2 with nothing new (what most refreshes find).
void Keep(benchmark::State& state)
{
    KeptYear& kept = KeptYear::shared();
    GeneratedYear& year = GeneratedYear::shared();
    const int dayEndsAt = year.data.dayEndsAt;
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(0) == 0)
            kept.forgetFrom(-1e300);
        else if (state.range(0) == 1)
            kept.forgetFrom(year.dayStart(0));
        state.ResumeTiming();
        if (!DayTotals::keep(*kept.db, dayEndsAt, kept.now))
            state.SkipWithError("the store refused the kept days");
    }
    state.SetLabel(state.range(0) == 0 ? "from nothing" : state.range(0) == 1 ? "one finished day" : "nothing new");
}
BENCHMARK(Keep)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The default history of one or three years up to today with its days
// kept, the app's two connections to it (the window's and the store
// worker's, which keeps the days) and another program's.
struct KeptYears {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Database> worker;
    sqlite3* other = nullptr;
    double now = 0;

    static KeptYears& shared(int years)
    {
        static std::map<int, KeptYears*> made; // they live as long as the process
        KeptYears*& kept = made[years];
        if (!kept)
            kept = new KeptYears(years);
        return *kept;
    }

private:
    explicit KeptYears(int years)
    {
        const QString path = dir.path() + "/kept.sqlite";
        QFile::copy(cachedYearsFile(years, QDate::currentDate()), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        db = std::make_unique<Database>(path);
        worker = Database::openSecond(*db);
        now = double(QDateTime::currentSecsSinceEpoch());
        DayTotals::keep(*worker, 0, now);
        sqlite3_open(QFile::encodeName(path).constData(), &other);
    }
};

// keep() on the store worker's connection after another connection
// committed, so the kept days are checked against the sessions and against
// their own prints: range(0) the years; range(1) 0 after a commit that
// leaves the sessions as they were (a daily limit set), 1 after a row's end
// moved 100 days back with the triggers off, which the check finds and the
// days from there are made again, 2 with no commit since the last call
// (nothing is checked).
void KeepCheck(benchmark::State& state)
{
    KeptYears& kept = KeptYears::shared(int(state.range(0)));
    const int what = int(state.range(1));
    if (what == 1)
        sqlite3_db_config(kept.other, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    const QByteArray back = QByteArray::number(kept.now - 100 * 86400, 'f', 0);
    const QByteArray unheard = "UPDATE session SET end = end + 1 WHERE id = (SELECT id FROM session WHERE start >= "
        + back + " ORDER BY start LIMIT 1)";
    for (auto _ : state) {
        state.PauseTiming();
        if (what == 0)
            sqlite3_exec(kept.other,
                "INSERT INTO budget (target, minutes) VALUES ('bench.example', 1) "
                "ON CONFLICT(target) DO UPDATE SET minutes = minutes + 1",
                nullptr, nullptr, nullptr);
        else if (what == 1)
            sqlite3_exec(kept.other, unheard.constData(), nullptr, nullptr, nullptr);
        state.ResumeTiming();
        if (!DayTotals::keep(*kept.worker, 0, kept.now))
            state.SkipWithError("the store refused the kept days");
    }
    state.SetLabel(std::to_string(state.range(0)) + (state.range(0) == 1 ? " year, " : " years, ")
        + (what == 0        ? "another program's commit"
                : what == 1 ? "a change the log never heard of"
                            : "no commit since"));
}
BENCHMARK(KeepCheck)->ArgsProduct({ { 1, 3 }, { 0, 1, 2 } })->Unit(benchmark::kMillisecond);

// What the keys recorded as a tab's host are, as the Apps & Sites rows, the
// answers and every refresh ask it: range(0) 0 the app's read, from each host
// to the next through the index on domain; 1 the same set from a walk of
// every session; 2 the item table with each item's kind (Database::items).
void WebsiteKeys(benchmark::State& state)
{
    GeneratedYear& year = GeneratedYear::shared();
    std::size_t hosts = 0;
    for (auto _ : state) {
        if (state.range(0) == 2) {
            benchmark::DoNotOptimize(year.db->items());
            continue;
        }
        if (state.range(0) == 0) {
            hosts = year.db->websiteKeys().size();
        } else {
            Statement st = year.db->prepare("SELECT DISTINCT domain FROM session NOT INDEXED WHERE domain IS NOT NULL");
            for (hosts = 0; st.next();)
                ++hosts;
        }
        benchmark::DoNotOptimize(hosts);
    }
    state.counters["hosts"] = static_cast<double>(hosts);
    state.SetLabel(state.range(0) == 0 ? "index" : state.range(0) == 1 ? "every session" : "items");
}
BENCHMARK(WebsiteKeys)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Opening the year's store: range(0) 0 as this version left it, 1 as an
// earlier version did, without the index on hosts, which the opening makes
// from the sessions.
void OpenStore(benchmark::State& state)
{
    GeneratedYear& year = GeneratedYear::shared();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.path() + "/year.sqlite";
        year.db->prepare("VACUUM INTO ?", { path }).step();
        {
            Database earlier(path);
            if (state.range(0) == 1)
                earlier.exec("DROP INDEX session_domain");
        }
        state.ResumeTiming();
        Database db(path);
        benchmark::DoNotOptimize(db.failure());
    }
    state.SetLabel(state.range(0) == 0 ? "this version's" : "an earlier version's");
}
BENCHMARK(OpenStore)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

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
