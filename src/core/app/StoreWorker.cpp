#include "core/app/StoreWorker.h"

#include "core/recording/Database.h"

#include <QMetaObject>
#include <QThread>

#include <utility>

StoreWorker::StoreWorker(const QString& path, QObject* parent)
    : QObject(parent)
    , path_(path)
{
    thread_ = QThread::create([this] { run(); });
    thread_->setObjectName(QStringLiteral("store worker"));
    thread_->start();
}

StoreWorker::~StoreWorker()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    thread_->wait();
    delete thread_;
}

void StoreWorker::post(Job job)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void StoreWorker::deliver(std::function<void()> f)
{
    // This object lives on the window's thread and outlives the worker's
    // thread (the destructor waits for it), so posting to it is safe; a call
    // still queued when it goes is dropped with it.
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void StoreWorker::run()
{
    // The connection belongs to this thread from its opening to its closing.
    Database db(path_);
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(db);
        // A failure belongs to the job that met it, not to the next one.
        db.forgetFailure();
        ++jobsRun_;
    }
}

StoreReads::StoreReads()
    : state_(std::make_shared<State>())
{
}

StoreReads::~StoreReads()
{
    cancel();
}

void StoreReads::cancel()
{
    state_->finished = ++state_->latest;
}
