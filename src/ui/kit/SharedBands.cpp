#include "ui/kit/SharedBands.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Apart from the process's pool, which reads the AI tools' histories for
// seconds at a time: a band must never queue behind those.
QThreadPool& paintingPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 0, 3));
        return made;
    }();
    return *pool;
}

struct Sharing {
    explicit Sharing(int count)
        : count(count)
    {
    }
    const int count;
    std::atomic<int> next { 0 };
    QSemaphore finished;
};

} // namespace

void shareBands(int count, const std::function<void(int band)>& work)
{
    if (count <= 0)
        return;
    QThreadPool& pool = paintingPool();
    const int helpers = std::min(count - 1, pool.maxThreadCount());
    if (helpers <= 0) {
        for (int band = 0; band < count; ++band)
            work(band);
        return;
    }
    // A helper that starts after the last band was taken finds nothing to
    // do and touches only this shared counter: `work` has returned by then.
    auto sharing = std::make_shared<Sharing>(count);
    const auto take = [sharing, &work] {
        for (int band = sharing->next++; band < sharing->count; band = sharing->next++) {
            work(band);
            sharing->finished.release();
        }
    };
    for (int i = 0; i < helpers; ++i)
        pool.start([sharing, take] { take(); });
    take();
    sharing->finished.acquire(count);
}
