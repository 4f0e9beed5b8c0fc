#include "core/aiusage/SessionBuilder.h"

#include "core/aiusage/TokenSums.h"

#include <algorithm>
#include <cmath>

namespace AIUsageReader {

namespace {

    // Up to this gap between two events the user counts as present throughout.
    constexpr double maximumGap = 300;
    // What an event after a longer gap (or the very first one) is credited.
    constexpr double awayCredit = 30;

} // namespace

int64_t hourOf(double unixSeconds)
{
    if (!std::isfinite(unixSeconds))
        return 0;
    const double hour = std::trunc(unixSeconds / 3600);
    if (hour >= 9223372036854775807.0)
        return INT64_MAX;
    if (hour <= -9223372036854775807.0)
        return INT64_MIN;
    return static_cast<int64_t>(hour);
}

QString bucketKey(int64_t hour, const QString& model)
{
    return QString::number(hour) + QLatin1Char('|') + model;
}

Builder::Builder(const std::optional<AISession>& previous)
    : previous_(previous)
{
    if (!previous_)
        return;
    for (const AIBucket& bucket : previous_->buckets)
        buckets_.insert(Key { bucket.hour, bucket.model }, bucket);
    walk_.active = previous_->active;
    walk_.spans = previous_->spans;
}

Builder::Builder(InTimeOrder)
    : inTimeOrder_(true)
{
}

void Builder::addEvent(double unixSeconds, const QString& model)
{
    if (!std::isfinite(unixSeconds))
        return;
    if (previous_ && unixSeconds < previous_->end) {
        outOfOrder_ = true;
        return;
    }
    if (!inTimeOrder_) {
        events_.push_back(Event { unixSeconds, model });
        return;
    }
    if (outOfOrder_ || (walk_.last && unixSeconds < *walk_.last)) {
        outOfOrder_ = true;
        return;
    }
    credit(unixSeconds, model);
}

// One event, after every event before it in time: its credit toward the
// session and its bucket, and the span it opens or extends.
void Builder::credit(double t, const QString& model)
{
    double gap;
    double credit;
    if (!walk_.last && !previous_) {
        gap = awayCredit;
        credit = awayCredit;
    } else {
        // Continuing, every event is at or after the previous end, which is
        // the time of the last event credited before.
        gap = t - (walk_.last ? *walk_.last : previous_->end);
        if (gap < 0) {
            credit = 0;
            gap = 0;
        } else if (gap <= maximumGap) {
            credit = gap;
        } else {
            credit = awayCredit;
        }
    }
    // Credit only a bucket that exists: a reader that recorded no usage for
    // this hour and model leaves the time with the session alone.
    const auto it = buckets_.find(Key { hourOf(t), model });
    if (it != buckets_.end())
        it->active += credit;
    QList<AISpan>& spans = walk_.spans;
    if (gap <= maximumGap && !spans.isEmpty())
        spans.last().end = std::max(spans.last().end, t);
    else
        spans.append(AISpan { t - awayCredit, t });
    walk_.active += credit;
    if (!walk_.first)
        walk_.first = t;
    walk_.last = t;
}

AIBucket& Builder::bucket(double unixSeconds, const QString& model)
{
    const int64_t hour = hourOf(unixSeconds);
    auto it = buckets_.find(Key { hour, model });
    if (it == buckets_.end()) {
        AIBucket fresh;
        fresh.hour = hour;
        fresh.model = model;
        it = buckets_.insert(Key { hour, model }, fresh);
    }
    return *it;
}

bool Builder::addRecord(double unixSeconds, const QString& model, const RecordTokens& tokens, double cost)
{
    // One record's counts always fit a bucket made here for it, at zero; so a
    // record left out meets a bucket that was there already, and leaves no trace.
    AIBucket& target = bucket(unixSeconds, model);
    int64_t input = target.input;
    int64_t output = target.output;
    int64_t cacheRead = target.cacheRead;
    int64_t cacheWrite = target.cacheWrite;
    if (!addChecked(input, tokens.input) || !addChecked(output, tokens.output)
        || !addChecked(cacheRead, tokens.cacheRead) || !addChecked(cacheWrite, tokens.cacheWrite))
        return false;
    target.input = input;
    target.output = output;
    target.cacheRead = cacheRead;
    target.cacheWrite = cacheWrite;
    target.cost += cost;
    addEvent(unixSeconds, model);
    return true;
}

std::optional<AISession> Builder::finish(
    const QString& id, AITool tool, const QString& project, const std::optional<QString>& title)
{
    if (outOfOrder_)
        return std::nullopt;
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
    for (const Event& event : events_)
        credit(event.t, event.model);
    events_.clear();
    if (!walk_.last)
        return std::nullopt;

    AISession session;
    session.id = id;
    session.tool = tool;
    session.project = project;
    session.title = title;
    session.start = previous_ ? std::min(*walk_.first, previous_->start) : *walk_.first;
    session.end = previous_ ? std::max(*walk_.last, previous_->end) : *walk_.last;
    session.active = walk_.active;
    session.buckets.reserve(buckets_.size());
    for (const AIBucket& bucket : std::as_const(buckets_))
        session.buckets.append(bucket);
    // Any order would do; a fixed one keeps the cache file stable between runs.
    std::sort(session.buckets.begin(), session.buckets.end(),
        [](const AIBucket& a, const AIBucket& b) { return a.hour != b.hour ? a.hour < b.hour : a.model < b.model; });
    session.spans = std::move(walk_.spans);
    return session;
}

} // namespace AIUsageReader
