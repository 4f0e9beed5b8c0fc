#include "core/seams/Timers.h"

#include "core/seams/Clock.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int milliseconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return static_cast<int>(std::min(std::round(seconds * 1000), double(std::numeric_limits<int>::max())));
}

} // namespace

void QtTimers::every(double seconds, QObject* context, std::function<void()> job)
{
    // The timer is the context's child: it ends with it.
    auto* timer = new QTimer(context);
    timer->setTimerType(Qt::CoarseTimer);
    timer->setInterval(milliseconds(seconds));
    QObject::connect(timer, &QTimer::timeout, context, std::move(job));
    timer->start();
}

void QtTimers::after(double seconds, QObject* context, std::function<void()> job)
{
    QTimer::singleShot(milliseconds(seconds), context, std::move(job));
}

void FakeTimers::add(double due, double interval, QObject* context, std::function<void()> job)
{
    jobs_.push_back(Job { due, interval, nextOrder_++, context, std::move(job) });
}

void FakeTimers::every(double seconds, QObject* context, std::function<void()> job)
{
    add(clock_.now() + seconds, seconds, context, std::move(job));
}

void FakeTimers::after(double seconds, QObject* context, std::function<void()> job)
{
    add(clock_.now() + std::max(seconds, 0.0), 0, context, std::move(job));
}

std::vector<FakeTimers::Job>::iterator FakeTimers::next()
{
    std::erase_if(jobs_, [](const Job& job) { return job.context.isNull(); });
    return std::min_element(jobs_.begin(), jobs_.end(),
        [](const Job& a, const Job& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
}

void FakeTimers::run(std::vector<Job>::iterator job)
{
    clock_.set(std::max(clock_.now(), job->due));
    std::function<void()> work = job->run;
    if (job->interval > 0) {
        job->due += job->interval;
        job->order = nextOrder_++;
    } else {
        jobs_.erase(job);
    }
    // The job may schedule more (and so move the vector): it runs last.
    work();
}

bool FakeTimers::step()
{
    const auto job = next();
    if (job == jobs_.end())
        return false;
    run(job);
    return true;
}

void FakeTimers::advance(double seconds)
{
    const double end = clock_.now() + seconds;
    for (auto job = next(); job != jobs_.end() && job->due <= end; job = next())
        run(job);
    clock_.set(std::max(clock_.now(), end));
}

std::vector<FakeTimers::Scheduled> FakeTimers::scheduled() const
{
    std::vector<Scheduled> out;
    for (const Job& job : jobs_) {
        if (!job.context.isNull())
            out.push_back({ job.due, job.interval });
    }
    return out;
}
