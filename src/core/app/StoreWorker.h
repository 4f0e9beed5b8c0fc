#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class Database;
class QThread;

// A second connection to the store, on a thread of its own, for the window's
// long reads and the kept days' upkeep: a screen's figures over a year of
// sessions are read here, so no refresh holds the window's thread while
// SQLite walks them. Jobs run one at a time in the order they were posted;
// results go back to the thread that made the worker (the window's) as
// queued calls. Only the windowed app makes one, when its model starts; the
// MCP server and most tests read at once on their own thread.
class StoreWorker : public QObject {
    Q_OBJECT
public:
    // Takes the connection (Database::openSecond, opened on the caller's
    // thread so a failure is known there) to a thread of its own, which
    // uses it from then on.
    explicit StoreWorker(std::unique_ptr<Database> connection, QObject* parent = nullptr);
    // Stops the job under way (its statements, and any wait for another
    // program's lock, fail at once), drops those still waiting and closes the
    // connection once its thread is done.
    ~StoreWorker() override;
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    using Job = std::function<void(Database&)>;
    // Runs `job` on the worker's thread with its connection.
    void post(Job job);
    // The kept days' upkeep: at most one waits at a time (a second one asked
    // for meanwhile would find nothing the first does not do), and reads
    // posted while it runs go first at its pauses (pauseFor).
    void postUpkeep(Job job);
    // From the worker's thread: runs `f` on the thread that made the worker,
    // queued. Dropped when the worker goes first.
    void deliver(std::function<void()> f);

    // Set once the worker is going: a long job may give up early.
    bool stopping() const { return stopping_.load(); }

    // From a job on the worker's thread, between its writes: runs the reads
    // posted meanwhile for up to `pause`, then waits out the rest. False when
    // the job should stop instead (the worker is going, or held).
    bool pauseFor(std::chrono::milliseconds pause);
    // From a job on the worker's thread: whether its statements were stopped
    // by a Hold, so what it read is not the store's and is read again later.
    bool interrupted() const { return interrupted_.load(); }

    // Keeps the worker away from the file while it lives (erasing the store
    // must be alone with it: a read under way would keep the old pages in
    // the log). The job under way is stopped at its statement and read again
    // once the hold ends; no job starts meanwhile. Made and ended on the
    // thread that made the worker.
    class Hold {
    public:
        explicit Hold(StoreWorker& worker);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        StoreWorker& worker_;
    };

    QThread* readingThread() const { return thread_; }
    // Jobs run to their end so far.
    quint64 jobsRun() const { return jobsRun_.load(); }

private:
    struct Waiting {
        Job job;
        bool upkeep = false;
    };
    void run();
    void runJob(Job& job);
    // Puts an interrupted job back first in line.
    void postAgain(Job job);
    void enqueue(Job job, bool upkeep, bool first);
    friend class StoreReads;

    std::unique_ptr<Database> db_;
    QThread* thread_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Waiting> jobs_;
    bool running_ = false;
    int held_ = 0;
    std::atomic<bool> stopping_ { false };
    std::atomic<bool> interrupted_ { false };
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
    template <typename T>
    static void post(StoreWorker* worker, std::shared_ptr<State> state, quint64 generation,
        std::function<T(const Database&)> job, std::function<void(T)> done, bool again);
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
    post<T>(worker, state_, generation, std::move(job), std::move(done), false);
}

template <typename T>
void StoreReads::post(StoreWorker* worker, std::shared_ptr<State> state, quint64 generation,
    std::function<T(const Database&)> job, std::function<void(T)> done, bool again)
{
    StoreWorker::Job run = [worker, state, generation, job, done](Database& db) {
        if (state->latest.load() != generation)
            return;
        auto result = std::make_shared<T>(job(db));
        // Stopped half way: what it read is not the store's; it runs again
        // once the worker is free.
        if (worker->interrupted()) {
            post<T>(worker, state, generation, job, done, true);
            return;
        }
        worker->deliver([state, generation, done, result] {
            if (state->latest.load() != generation)
                return;
            state->finished = generation;
            done(std::move(*result));
        });
    };
    if (again)
        worker->postAgain(std::move(run));
    else
        worker->post(std::move(run));
}
