// A relaunch ("Quit & Reopen"): the new process waits for the lock of the one
// it replaces. The time from the old process letting go of the lock to the
// new one holding it, for an old process that takes range(0) ms to end.
// "QLockFileWait" is QLockFile's own wait, which sleeps twice as long after
// each try; "Acquire" is SingleInstance.acquire as the app runs it.
//
//   RelaunchBench

#include "core/app/SingleInstance.h"
#include "data/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QLockFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

template <typename Take> void handover(benchmark::State& state, Take take)
{
    const int ms = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = dir.path() + "/quorlane.lock";
        QElapsedTimer clock;
        clock.start();
        // The old process: holds the lock and lets go of it after ms.
        QLockFile old(path);
        old.setStaleLockTime(0);
        old.lock();
        std::atomic<qint64> releasedAt { 0 };
        std::thread quitting([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            releasedAt = clock.nsecsElapsed();
            old.unlock();
        });
        const bool took = take(dir.path(), path);
        const qint64 tookAt = clock.nsecsElapsed();
        quitting.join();
        if (!took) {
            state.SkipWithError("no lock");
            return;
        }
        state.SetIterationTime(double(tookAt - releasedAt) / 1e9);
    }
}

void QLockFileWait(benchmark::State& state)
{
    handover(state, [](const QString&, const QString& path) {
        QLockFile lock(path);
        lock.setStaleLockTime(0);
        return lock.tryLock(15000);
    });
}

void Acquire(benchmark::State& state)
{
    handover(state, [](const QString& folder, const QString&) {
        SingleInstance instance(folder);
        return instance.acquire(15000);
    });
}

} // namespace

BENCHMARK(QLockFileWait)->Arg(250)->Arg(800)->Arg(1600)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Acquire)->Arg(250)->Arg(800)->Arg(1600)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
