#include "core/app/StoreWorker.h"

#include "core/recording/Database.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <utility>

StoreWorker::StoreWorker(std::unique_ptr<Database> connection, QObject* parent)
    : QObject(parent)
    , db_(std::move(connection))
{
    thread_ = QThread::create([this] { run(); });
    thread_->setObjectName(QStringLiteral("store worker"));
    thread_->start();
}

StoreWorker::~StoreWorker()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
        wake_.notify_all();
        // A quit must not wait on the job under way: its statement, or its
        // wait for another program's lock, is stopped.
        while (running_) {
            db_->interrupt();
            wake_.wait_for(lock, std::chrono::milliseconds(2));
        }
    }
    thread_->wait();
    delete thread_;
    // Closed here, after its thread is done with it.
    db_.reset();
}

void StoreWorker::post(Job job)
{
    enqueue(std::move(job), false, false);
}

void StoreWorker::postUpkeep(Job job)
{
    enqueue(std::move(job), true, false);
}

void StoreWorker::postAgain(Job job)
{
    enqueue(std::move(job), false, true);
}

void StoreWorker::enqueue(Job job, bool upkeep, bool first)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        // One upkeep waiting does what a second would.
        if (upkeep && std::any_of(jobs_.cbegin(), jobs_.cend(), [](const Waiting& w) { return w.upkeep; }))
            return;
        if (first)
            jobs_.push_front({ std::move(job), upkeep });
        else
            jobs_.push_back({ std::move(job), upkeep });
    }
    wake_.notify_all();
}

void StoreWorker::deliver(std::function<void()> f)
{
    // This object lives on the window's thread and outlives the worker's
    // thread (the destructor waits for it), so posting to it is safe; a call
    // still queued when it goes is dropped with it.
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void StoreWorker::runJob(Job& job)
{
    interrupted_ = false;
    db_->forgetInterrupt();
    job(*db_);
    // A failure belongs to the job that met it, not to the next one.
    db_->forgetFailure();
    ++jobsRun_;
}

void StoreWorker::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || (held_ == 0 && !jobs_.empty()); });
            if (stopping_)
                return;
            job = std::move(jobs_.front().job);
            jobs_.pop_front();
            running_ = true;
        }
        runJob(job);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            running_ = false;
        }
        wake_.notify_all();
    }
}

bool StoreWorker::pauseFor(std::chrono::milliseconds pause)
{
    const auto until = std::chrono::steady_clock::now() + pause;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            const auto readWaiting = [this] {
                for (const Waiting& waiting : jobs_) {
                    if (!waiting.upkeep)
                        return true;
                }
                return false;
            };
            if (!wake_.wait_until(lock, until, [&] { return stopping_ || held_ > 0 || readWaiting(); }))
                return true;
            if (stopping_ || held_ > 0)
                return false;
            for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
                if (!it->upkeep) {
                    job = std::move(it->job);
                    jobs_.erase(it);
                    break;
                }
            }
        }
        runJob(job);
    }
}

StoreWorker::Hold::Hold(StoreWorker& worker)
    : worker_(worker)
{
    std::unique_lock<std::mutex> lock(worker_.mutex_);
    ++worker_.held_;
    worker_.wake_.notify_all();
    // The job under way stops at its next statement; one that is between
    // statements is stopped at the one after, so ask until it is done.
    while (worker_.running_) {
        worker_.interrupted_ = true;
        worker_.db_->interrupt();
        worker_.wake_.wait_for(lock, std::chrono::milliseconds(2));
    }
}

StoreWorker::Hold::~Hold()
{
    {
        const std::lock_guard<std::mutex> lock(worker_.mutex_);
        --worker_.held_;
    }
    worker_.wake_.notify_all();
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
