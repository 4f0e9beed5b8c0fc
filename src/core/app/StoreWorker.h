#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class Database;
class QThread;

// A second connection to the store, on a thread of its own, for the window's
// long reads: a screen's figures over a year of sessions are read here, so no
// refresh holds the window's thread while SQLite walks them. Jobs run one at
// a time in the order they were posted; results go back to the thread that
// made the worker (the window's) as queued calls. Only the windowed app makes
// one, when its model starts; the MCP server and most tests read at once on
// their own thread.
class StoreWorker : public QObject {
    Q_OBJECT
public:
    // Opens the connection on the worker's thread, with SQLite's ordinary
    // wait for another connection's lock: nothing waits on this thread.
    explicit StoreWorker(const QString& path, QObject* parent = nullptr);
    // Lets the job under way finish, drops those still waiting and closes
    // the connection on its thread.
    ~StoreWorker() override;
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    using Job = std::function<void(Database&)>;
    // Runs `job` on the worker's thread with its connection.
    void post(Job job);
    // From the worker's thread: runs `f` on the thread that made the worker,
    // queued. Dropped when the worker goes first.
    void deliver(std::function<void()> f);

    // Set once the worker is going: a long job may give up early.
    bool stopping() const { return stopping_.load(); }

    QThread* readingThread() const { return thread_; }
    // Jobs run to their end so far.
    quint64 jobsRun() const { return jobsRun_.load(); }

private:
    void run();

    QString path_;
    QThread* thread_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_ { false };
    std::atomic<quint64> jobsRun_ { 0 };
};

// The reads one screen asks of the store. Each new read supersedes those
// before it: a superseded read is skipped when it has not started, and its
// result is dropped when it has; so are all of them once the owner (a member
// of the screen, going with it) is gone. Everything but the job itself runs
// on the owner's thread.
class StoreReads {
public:
    StoreReads();
    ~StoreReads();
    StoreReads(const StoreReads&) = delete;
    StoreReads& operator=(const StoreReads&) = delete;

    // Runs `job` on the worker when there is one and hands its result to
    // `done` later, queued; without a worker runs it at once on `store` and
    // calls `done` before returning. `done` runs only for the latest read.
    template <typename T>
    void read(
        StoreWorker* worker, const Database& store, std::function<T(const Database&)> job, std::function<void(T)> done);
    // Drops every read under way.
    void cancel();
    // A read is under way whose result has not come.
    bool waiting() const { return state_->finished != state_->latest.load(); }

private:
    struct State {
        std::atomic<quint64> latest { 0 };
        quint64 finished = 0;
    };
    std::shared_ptr<State> state_;
};

template <typename T>
void StoreReads::read(
    StoreWorker* worker, const Database& store, std::function<T(const Database&)> job, std::function<void(T)> done)
{
    const quint64 generation = ++state_->latest;
    if (!worker) {
        T result = job(store);
        state_->finished = generation;
        done(std::move(result));
        return;
    }
    std::shared_ptr<State> state = state_;
    worker->post([worker, state, generation, job = std::move(job), done = std::move(done)](Database& db) {
        if (state->latest.load() != generation)
            return;
        auto result = std::make_shared<T>(job(db));
        worker->deliver([state, generation, done, result] {
            if (state->latest.load() != generation)
                return;
            state->finished = generation;
            done(std::move(*result));
        });
    });
}
