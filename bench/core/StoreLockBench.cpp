// Two programs about the store's write lock.
//
// The window's thread while another program holds the store locked: the
// recorder runs on its real timers and the wall clock, the user switches
// between two applications every two seconds, and a second connection (as the
// sqlite3 shell's BEGIN EXCLUSIVE) keeps every write out for the lock's
// length. A 10 ms heartbeat on the same thread measures the longest time the
// thread did not answer. The argument is how long a statement waits for the
// lock: the app's store as it is opened for the window, against the
// five-second wait a store opens with by default.
//
//   LockedStoreStall/<busy timeout ms>/<lock seconds>
//
// How long the app's own bookkeeping holds the lock: the kept days of the
// benchmark year made from nothing, on a second connection with the app's
// pacing, while a prober on a third connection asks for the lock every
// 0.2 ms without waiting and times every stretch it was refused. Counters:
// the longest hold keep() measured itself, the longest refused stretch the
// prober saw, the commits and the whole time; range(0) 1 keeps every core
// busy meanwhile.
//
//   KeepLockHold/<loaded>

#include "core/recording/ActivityTracker.h"
#include "core/recording/Database.h"
#include "core/recording/DayTotals.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "data/BenchMain.h"
#include "data/YearData.h"
#include "platform/fake/FakeDesktop.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

void LockedStoreStall(benchmark::State& state)
{
    const int busyMs = int(state.range(0));
    const int lockSeconds = int(state.range(1));
    double longestMs = 0;
    qsizetype rows = 0;
    int switches = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/quorlane.sqlite");
        Database db(path, busyMs);
        FakeDesktop desk;
        MemorySettings settings;
        SystemClock clock;
        ActivityTracker tracker(db, desk.desktop(), settings, clock);
        const RunningApplication apps[] = { { QStringLiteral("com.example.alpha"), QStringLiteral("Alpha"), 101 },
            { QStringLiteral("com.example.beta"), QStringLiteral("Beta"), 102 } };
        desk.workspace.setFront(apps[0]);
        tracker.start();

        std::atomic<bool> locked { false };
        std::thread holder([&] {
            sqlite3* other = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &other);
            sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            locked = true;
            std::this_thread::sleep_for(std::chrono::seconds(lockSeconds));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            locked = false;
        });
        while (!locked)
            std::this_thread::yield();

        QEventLoop loop;
        QElapsedTimer since;
        since.start();
        qint64 last = 0;
        double longest = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 at = since.elapsed();
            longest = std::max(longest, double(at - last));
            last = at;
        });
        heartbeat.start(10);
        int next = 1;
        QTimer switcher;
        QObject::connect(&switcher, &QTimer::timeout, [&] {
            desk.workspace.activate(apps[next]);
            next = 1 - next;
            ++switches;
        });
        switcher.start(2000);
        // The lock, then long enough for the held rows to land.
        QTimer::singleShot((lockSeconds + 6) * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        holder.join();
        tracker.onTerminate();
        longestMs = std::max(longestMs, longest);
        rows = db.sessions(0, 4e9).size();
    }
    state.counters["longest_stall_ms"] = longestMs;
    state.counters["rows"] = double(rows);
    state.counters["switches"] = double(switches) / double(state.iterations());
}
BENCHMARK(LockedStoreStall)
    ->Args({ Database::defaultBusyTimeoutMs, 30 })
    ->Args({ Database::windowBusyTimeoutMs, 30 })
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void KeepLockHold(benchmark::State& state)
{
    using SteadyClock = std::chrono::steady_clock;
    GeneratedYear& year = GeneratedYear::shared();
    const double now = year.dayEnd(0) + 8 * 3600;
    double longestHoldMs = 0;
    double longestRefusedMs = 0;
    double commits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/quorlane.sqlite");
        year.db->prepare("VACUUM INTO ?", { path }).step();
        Database window(path, Database::windowBusyTimeoutMs);
        window.exec("DELETE FROM day_total; DELETE FROM day_span; DELETE FROM day_mark;");
        std::unique_ptr<Database> second = Database::openSecond(window);
        std::atomic<bool> stop { false };
        std::vector<std::thread> load;
        if (state.range(0) == 1) {
            for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i)
                load.emplace_back([&] {
                    volatile unsigned long spin = 0;
                    while (!stop.load(std::memory_order_relaxed))
                        spin = spin + 1;
                });
        }
        std::atomic<bool> done { false };
        std::thread prober([&] {
            sqlite3* other = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &other);
            std::optional<SteadyClock::time_point> refusedSince;
            while (!done.load()) {
                const bool got = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
                if (got)
                    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
                const SteadyClock::time_point at = SteadyClock::now();
                if (got && refusedSince) {
                    longestRefusedMs = std::max(
                        longestRefusedMs, std::chrono::duration<double, std::milli>(at - *refusedSince).count());
                    refusedSince.reset();
                } else if (!got && !refusedSince) {
                    refusedSince = at;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            sqlite3_close(other);
        });
        DayTotals::Pacing pacing = DayTotals::Pacing::sleeping();
        const auto sleep = pacing.pause;
        pacing.pause = [&](std::chrono::microseconds held) {
            longestHoldMs = std::max(longestHoldMs, held.count() / 1000.0);
            ++commits;
            return sleep(held);
        };
        state.ResumeTiming();
        if (!DayTotals::keep(*second, year.data.dayEndsAt, now, pacing))
            state.SkipWithError("the store refused the kept days");
        state.PauseTiming();
        longestHoldMs = std::max(longestHoldMs, second->lastBookkeepingHold().count() / 1000.0);
        done = true;
        prober.join();
        stop = true;
        for (std::thread& t : load)
            t.join();
        state.ResumeTiming();
    }
    state.counters["longest_hold_ms"] = longestHoldMs;
    state.counters["longest_refused_ms"] = longestRefusedMs;
    state.counters["commits"] = commits / double(state.iterations());
    state.SetLabel(state.range(0) == 1 ? "every core busy" : "quiet");
}
BENCHMARK(KeepLockHold)->DenseRange(0, 1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
