// Daily limits, the deep-work streak and day totals.
#include "core/app/AppModel.h"

#include "core/app/Notifier.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/ActivityTracker.h"
#include "core/seams/Clock.h"

#include <algorithm>

void AppModel::checkLimits()
{
    if (budgets_.isEmpty())
        return;
    const double now = clock_.now();
    const double from = dayStart(now);
    QHash<QString, double> totals = db_.totals(from, now + 60);
    tracker_->heldTime().applyTo(totals, from, now + 60);
    const QString day = dayKey(from);

    for (auto it = budgets_.cbegin(); it != budgets_.cend(); ++it) {
        const QString& key = it.key();
        const double used = totals.value(key, 0);
        const double limit = static_cast<double>(it.value()) * 60;
        const auto item = items_.constFind(key);
        const QString name = item != items_.cend() ? item->name : key;
        const QString prefix = QStringLiteral("limit|") + day + QLatin1Char('|') + key;
        if (used >= limit) {
            notifier_.post(prefix + QStringLiteral("|100"), name + QStringLiteral(": daily limit reached"),
                formatDuration(used) + QStringLiteral(" today, against your ") + formatDuration(limit)
                    + QStringLiteral(" limit."));
        } else if (used >= warningShare * limit) {
            notifier_.post(prefix + QStringLiteral("|80"),
                name + QStringLiteral(": ") + formatDuration(limit - used) + QStringLiteral(" left today"),
                formatDuration(used) + QStringLiteral(" of your ") + formatDuration(limit)
                    + QStringLiteral(" daily limit."));
        }
    }
}

bool AppModel::qualifies(double day, const QString& key) const
{
    const DaySummary s = build(key, day, sessions(day), 1, 0, clock_.now());
    return s.deepWork >= streakDeepWork;
}

int AppModel::streak(double day) const
{
    // Verdicts hold for one day-end hour: a change of hour moves every day.
    const int hour = dayEndsAt();
    if (streakCacheHour_ != hour) {
        streakCache_.clear();
        streakCacheHour_ = hour;
    }
    // Only days that have ended are remembered. Today still grows, and a day
    // after today (a screen may look ahead) has yet to happen: a verdict
    // kept for it would stand once it had been lived.
    const QDate todayDate = LogicalDay::dateOf(clock_.now(), hour);
    QDate date = LogicalDay::dateOf(day, hour);
    int n = 0;
    while (n < streakCap) {
        const double cursor = LogicalDay::startOfDate(date, hour);
        const QString key = dayKey(cursor);
        const bool past = date < todayDate;
        bool ok;
        const auto cached = past ? streakCache_.constFind(key) : streakCache_.constEnd();
        if (cached != streakCache_.constEnd()) {
            ok = *cached;
        } else {
            ok = qualifies(cursor, key);
            if (past)
                streakCache_.insert(key, ok);
        }
        if (!ok)
            break;
        ++n;
        date = date.addDays(-1);
    }
    return n;
}

QList<QPair<double, double>> AppModel::dayTotals(double start, int count) const
{
    return dayTotals(db_, dayEndsAt(), start, count);
}

QList<QPair<double, double>> AppModel::dayTotals(const Database& db, int hour, double start, int count)
{
    QList<QPair<double, double>> out;
    if (count <= 0)
        return out;
    const QDate first = LogicalDay::dateOf(start, hour);
    QList<double> starts;
    starts.reserve(count + 1);
    for (int i = 0; i <= count; ++i)
        starts.append(LogicalDay::startOfDate(first.addDays(i), hour));

    // One read for the whole run, split per day here: each session adds its
    // overlap with every day it touches.
    QList<double> seconds(count, 0.0);
    int firstDay = 0;
    db.forEachSessionSpan(starts.front(), starts.back(), [&](double start, double end) {
        while (firstDay < count && starts[firstDay + 1] <= start)
            ++firstDay;
        for (int d = firstDay; d < count && starts[d] < end; ++d)
            seconds[d] += std::min(end, starts[d + 1]) - std::max(start, starts[d]);
    });
    for (int i = 0; i < count; ++i)
        out.append({ starts[i], seconds[i] });
    return out;
}

void AppModel::historyImported()
{
    streakCache_.clear();
    refresh();
}
