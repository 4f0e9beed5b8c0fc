#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class FakeClock;

// Repeating timers and delayed jobs, the way the app's models schedule their
// work. Production code gets QtTimers; tests hand in FakeTimers and move
// virtual time, so a test can see which job runs when without waiting.
//
// Every job belongs to a context object: once the context is gone the job
// never runs again, so a timer never outlives what it works on.
class Timers {
public:
    virtual ~Timers() = default;

    // Runs `job` every `seconds`, the first time `seconds` from now.
    virtual void every(double seconds, QObject* context, std::function<void()> job) = 0;
    // Runs `job` once, `seconds` from now (0: at the next turn of the event
    // loop, after what is already waiting).
    virtual void after(double seconds, QObject* context, std::function<void()> job) = 0;
};

// Timers on the Qt event loop.
class QtTimers final : public Timers {
public:
    void every(double seconds, QObject* context, std::function<void()> job) override;
    void after(double seconds, QObject* context, std::function<void()> job) override;
};

// Virtual time on a FakeClock. Nothing runs until the test moves the clock
// with advance(); jobs then run in the order they fall due (jobs due at the
// same moment in the order they were scheduled), each with the clock set to
// its own moment.
class FakeTimers final : public Timers {
public:
    explicit FakeTimers(FakeClock& clock)
        : clock_(clock)
    {
    }

    void every(double seconds, QObject* context, std::function<void()> job) override;
    void after(double seconds, QObject* context, std::function<void()> job) override;

    // Moves the clock on by `seconds`, running every job that falls due on
    // the way, including jobs those jobs schedule.
    void advance(double seconds);
    // Runs what is due now (delayed jobs of 0 s and everything they chain).
    void runDue() { advance(0); }
    // Runs the one job that falls due next, moving the clock to its moment;
    // false when nothing is scheduled.
    bool step();

    // What is scheduled and still alive, for tests that ask which timers a
    // start set up.
    struct Scheduled {
        double due = 0;
        double interval = 0; // 0: runs once
    };
    std::vector<Scheduled> scheduled() const;

private:
    struct Job {
        double due = 0;
        double interval = 0;
        quint64 order = 0;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    void add(double due, double interval, QObject* context, std::function<void()> job);
    // The live job that falls due next, or none; drops the dead ones.
    std::vector<Job>::iterator next();
    void run(std::vector<Job>::iterator job);

    FakeClock& clock_;
    std::vector<Job> jobs_;
    quint64 nextOrder_ = 0;
};
