#include "core/daymodel/RangeData.h"

#include "core/daymodel/LogicalDay.h"
#include "core/daymodel/SessionSource.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A day counts as active from one minute on screen.
constexpr double activeDayMinimum = 60;

// Each logical day's start from the period's first calendar date, and the
// end of the last: days match the app's own days (and their keys) across
// clock changes.
QList<double> dayBounds(const Period& period, int dayEndsAt)
{
    const int dayCount = std::max(period.days, 1);
    const QDate first = period.firstDate();
    QList<double> bounds;
    bounds.reserve(dayCount + 1);
    for (int i = 0; i <= dayCount; ++i)
        bounds.append(LogicalDay::startOfDate(first.addDays(i), dayEndsAt));
    return bounds;
}

// Hands each day the part of each session that lies in it. The sessions
// come ordered by their start, clipped to the range; a session reaches every
// day it overlaps, clipped to that day, exactly as the day's own window
// query would return it.
template <typename Part> void splitPerDay(const QList<Session>& sessions, const QList<double>& bounds, Part&& part)
{
    const int dayCount = int(bounds.size()) - 1;
    int firstDay = 0;
    for (const Session& session : sessions) {
        while (firstDay < dayCount - 1 && session.start >= bounds[firstDay + 1])
            ++firstDay;
        for (int d = firstDay; d < dayCount && session.end > bounds[d]; ++d) {
            if (session.start >= bounds[d + 1])
                continue;
            part(d, session, std::max(session.start, bounds[d]), std::min(session.end, bounds[d + 1]));
        }
    }
}

} // namespace

int RangeData::activeDays() const
{
    return static_cast<int>(std::count_if(
        days.cbegin(), days.cend(), [](const auto& day) { return day.second.total >= activeDayMinimum; }));
}

QList<QList<Session>> RangeData::emptyBuckets(int count)
{
    return QList<QList<Session>>(std::max(count, 0));
}

RangeData RangeData::load(const Period& period, const SessionSource& db, const QHash<QString, ItemInfo>& items,
    int dayEndsAt, double now, const QString& employee, const QString& machine)
{
    RangeData range;
    const int dayCount = std::max(period.days, 1);
    const QList<double> bounds = dayBounds(period, dayEndsAt);
    const double start = period.start;
    const double end = bounds.last();

    const QList<Session> sessions = db.sessions(start, end);
    range.summary = DaySummary::build(QStringLiteral("range"), start, sessions, items, 0, 0, now, employee, machine);

    QList<QList<Session>> buckets = emptyBuckets(dayCount);
    splitPerDay(sessions, bounds, [&](int day, const Session& session, double from, double to) {
        Session part = session;
        part.start = from;
        part.end = to;
        buckets[day].append(std::move(part));
    });

    range.days.reserve(dayCount);
    for (int i = 0; i < dayCount; ++i) {
        const double dayStart = bounds[i];
        range.days.append({ dayStart,
            DaySummary::build(
                LogicalDay::dayKey(dayStart), dayStart, buckets[i], items, 0, 0, now, employee, machine) });
    }

    for (const auto& day : std::as_const(range.days)) {
        const HourProfile hours = day.second.hourly();
        for (std::size_t h = 0; h < hours.size(); ++h) {
            for (auto it = hours[h].cbegin(); it != hours[h].cend(); ++it)
                range.hourProfile[h][it.key()] += it.value();
        }
    }
    const int divisor = std::max(range.activeDays(), 1);
    for (CategorySeconds& hour : range.hourProfile) {
        for (double& seconds : hour)
            seconds /= divisor;
    }

    const double previousStart = LogicalDay::startOfDate(period.firstDate().addDays(-dayCount), dayEndsAt);
    const QHash<QString, double> previous = db.totals(previousStart, start);
    for (double seconds : previous)
        range.previousTotal += seconds;
    return range;
}

int RangeFacts::activeDays() const
{
    return static_cast<int>(
        std::count_if(days.cbegin(), days.cend(), [](const auto& day) { return day.second >= activeDayMinimum; }));
}

RangeFacts RangeFacts::load(
    const Period& period, const SessionSource& db, const QHash<QString, ItemInfo>& items, int dayEndsAt, double now)
{
    KeptRangeFacts kept(period, dayEndsAt, items);
    kept.load(db, now);
    return kept.facts();
}

KeptRangeFacts::KeptRangeFacts(const Period& period, int dayEndsAt, const QHash<QString, ItemInfo>& items)
    : period_(period)
    , bounds_(dayBounds(period, dayEndsAt))
    , items_(std::make_unique<const QHash<QString, ItemInfo>>(items))
    , fold_(*items_)
{
}

void KeptRangeFacts::load(const SessionSource& db, double now)
{
    gather(db, 0, now);
}

void KeptRangeFacts::update(const SessionSource& db, double changedFrom, double now)
{
    if (changedFrom >= bounds_.last())
        return;
    int from = 0;
    for (const DayMark& mark : marks_) {
        if (bounds_[mark.day] <= changedFrom)
            from = std::max(from, mark.day);
    }
    gather(db, from, now);
}

void KeptRangeFacts::gather(const SessionSource& db, int firstDay, double now)
{
    const int dayCount = int(bounds_.size()) - 1;
    QList<Reaching> reaching;
    if (firstDay == 0) {
        fold_ = SummaryFold(*items_);
        marks_.clear();
    } else {
        const auto mark
            = std::find_if(marks_.cbegin(), marks_.cend(), [firstDay](const DayMark& m) { return m.day == firstDay; });
        fold_.resume(mark->fold);
        reaching = mark->reaching;
        marks_.erase(
            std::remove_if(marks_.begin(), marks_.end(), [firstDay](const DayMark& m) { return m.day > firstDay; }),
            marks_.end());
    }
    const QList<Session> sessions = db.sessions(bounds_[firstDay], bounds_.last());

    // A day's total is its lines' seconds added up longest first, each
    // line's in the order of its sessions, as its own summary adds them, so
    // the figure is the same to the last bit.
    const QList<double> bounds = bounds_.mid(firstDay);
    QList<QHash<QString, double>> perKey(bounds.size() - 1);
    splitPerDay(sessions, bounds, [&](int day, const Session& session, double from, double to) {
        if (to > from)
            perKey[day][session.key()] += to - from;
    });
    facts_.days.resize(firstDay);
    facts_.days.reserve(dayCount);
    std::vector<double> lines;
    for (int i = 0; i < perKey.size(); ++i) {
        lines.assign(perKey[i].cbegin(), perKey[i].cend());
        std::sort(lines.begin(), lines.end(), std::greater<>());
        double total = 0;
        for (const double seconds : std::as_const(lines))
            total += seconds;
        facts_.days.append({ bounds[i], total });
    }

    // The whole range, one session at a time; those that began before the
    // first day were gathered already and come back only clipped.
    const int firstKept = std::max(1, dayCount - keptDays);
    QList<Reaching> open = reaching;
    int day = firstDay;
    auto markNextDay = [&] {
        ++day;
        open.removeIf([&](const Reaching& r) { return r.end <= bounds_[day]; });
        if (day >= firstKept)
            marks_.push_back(DayMark { day, fold_.mark(), open });
    };
    for (const Session& session : sessions) {
        while (day + 1 < dayCount && session.start >= bounds_[day + 1])
            markNextDay();
        if (std::any_of(reaching.cbegin(), reaching.cend(), [&](const Reaching& r) { return r.id == session.id; }))
            continue;
        fold_.add(session);
        if (session.end > bounds_[day + 1])
            open.append(Reaching { session.id, session.end });
    }
    while (day + 1 < dayCount)
        markNextDay();

    facts_.summary = fold_.summary(QStringLiteral("range"), period_.start, 0, 0, now, QString(), QString());
}
