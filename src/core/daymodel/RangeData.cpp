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
    const QDate first = period.firstDate(dayEndsAt);
    QList<double> bounds;
    bounds.reserve(dayCount + 1);
    for (int i = 0; i <= dayCount; ++i)
        bounds.append(LogicalDay::startOfDate(first.addDays(i), dayEndsAt));
    return bounds;
}

// Hands each day the part of a session that lies in it. Sessions come in
// order of start, clipped to the range, and `day` follows them: the day the
// last one started in. A session reaches every day it overlaps, clipped to
// that day, exactly as the day's own window read would give it.
template <typename Part> void splitPerDay(const SessionRow& row, const QList<double>& bounds, int& day, Part&& part)
{
    const int dayCount = int(bounds.size()) - 1;
    while (day < dayCount - 1 && row.start >= bounds[day + 1])
        ++day;
    for (int d = day; d < dayCount && row.end > bounds[d]; ++d) {
        if (row.start >= bounds[d + 1])
            continue;
        part(d, std::max(row.start, bounds[d]), std::min(row.end, bounds[d + 1]));
    }
}

// A fold's numbers for the keys of one read, each looked up once.
class FoldKeys {
public:
    int of(SummaryFold& fold, const SessionRow& row)
    {
        const auto n = std::size_t(row.keyNumber);
        if (n >= numbers_.size())
            numbers_.resize(n + 1, -1);
        if (numbers_[n] < 0)
            numbers_[n] = fold.keyNumber(*row.key);
        return numbers_[n];
    }

private:
    std::vector<int> numbers_;
};

// Each day's time on screen from the sessions in order of start: the parts
// of one key in a day added in the order of their sessions, and the day's
// keys added up longest first, as the day's own summary adds its lines, so
// the figure is the same to the last bit. Parts of a day come from sessions
// that start in it and, before those, from sessions of earlier days that
// reach into it; those wait for their day.
class DayTimes {
public:
    DayTimes(const QList<double>& bounds, QList<std::pair<double, double>>& days)
        : bounds_(bounds)
        , days_(days)
        , later_(std::size_t(bounds.size() - 1))
    {
    }

    // The next session, by its key's number in the read.
    void add(const SessionRow& row)
    {
        int first = day_;
        splitPerDay(row, bounds_, first, [&](int d, double from, double to) {
            if (!(to > from))
                return;
            if (d == first) {
                while (day_ < first)
                    nextDay();
                addPart(row.keyNumber, to - from);
            } else {
                later_[std::size_t(d)].push_back({ row.keyNumber, to - from });
            }
        });
    }

    // Appends every day's (start, total) to `days`.
    void finish()
    {
        while (day_ < int(later_.size()))
            nextDay();
    }

private:
    void addPart(int key, double seconds)
    {
        const auto k = std::size_t(key);
        if (k >= seconds_.size())
            seconds_.resize(k + 1, 0.0);
        if (seconds_[k] == 0)
            touched_.push_back(key);
        seconds_[k] += seconds;
    }

    void nextDay()
    {
        lines_.clear();
        for (const int key : touched_) {
            lines_.push_back(seconds_[std::size_t(key)]);
            seconds_[std::size_t(key)] = 0;
        }
        touched_.clear();
        std::sort(lines_.begin(), lines_.end(), std::greater<>());
        double total = 0;
        for (const double seconds : lines_)
            total += seconds;
        days_.append({ bounds_[day_], total });
        ++day_;
        if (day_ < int(later_.size())) {
            for (const auto& [key, seconds] : later_[std::size_t(day_)])
                addPart(key, seconds);
        }
    }

    const QList<double>& bounds_;
    QList<std::pair<double, double>>& days_;
    int day_ = 0;
    // Seconds by key of the day under way, and the keys it has.
    std::vector<double> seconds_;
    std::vector<int> touched_;
    std::vector<double> lines_;
    // Parts of later days, in the order their sessions came.
    std::vector<std::vector<std::pair<int, double>>> later_;
};

// The answers draw the hours of a single day only, from its strip.
SummaryFold::Strip stripOf(const Period& period)
{
    return period.days > 1 ? SummaryFold::Strip::left : SummaryFold::Strip::drawn;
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

    // The whole range and each day gathered as DaySummary::build gathers
    // them: the sessions come in order of start, and each day's part of a
    // session comes in that order too (the parts of sessions from earlier
    // days first, all at the day's start).
    SummaryFold whole(items);
    FoldKeys wholeKeys;
    std::vector<SummaryFold> dayFolds(std::size_t(dayCount), SummaryFold { items });
    std::vector<FoldKeys> dayKeys(static_cast<std::size_t>(dayCount));
    int day = 0;
    db.forEachSession(start, end, [&](const SessionRow& row) {
        whole.add(wholeKeys.of(whole, row), row.start, row.end);
        splitPerDay(row, bounds, day, [&](int d, double from, double to) {
            SummaryFold& fold = dayFolds[std::size_t(d)];
            fold.add(dayKeys[std::size_t(d)].of(fold, row), from, to);
        });
    });
    range.summary = whole.summary(QStringLiteral("range"), start, 0, 0, now, employee, machine);

    range.days.reserve(dayCount);
    for (int i = 0; i < dayCount; ++i) {
        const double dayStart = bounds[i];
        range.days.append({ dayStart,
            dayFolds[std::size_t(i)].summary(
                LogicalDay::dayKey(dayStart, dayEndsAt), dayStart, 0, 0, now, employee, machine) });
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

    const double previousStart = LogicalDay::startOfDate(period.firstDate(dayEndsAt).addDays(-dayCount), dayEndsAt);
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
    , fold_(*items_, stripOf(period))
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
        fold_ = SummaryFold(*items_, stripOf(period_));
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
    // Each day's total from the first day read on, and the whole range one
    // session at a time; sessions that began before the first day were
    // gathered already and come back only clipped.
    const QList<double> bounds = bounds_.mid(firstDay);
    facts_.days.resize(firstDay);
    facts_.days.reserve(dayCount);
    DayTimes dayTimes(bounds, facts_.days);
    FoldKeys keys;
    const int firstKept = std::max(1, dayCount - keptDays);
    QList<Reaching> open = reaching;
    int day = firstDay;
    auto markNextDay = [&] {
        ++day;
        open.removeIf([&](const Reaching& r) { return r.end <= bounds_[day]; });
        if (day >= firstKept)
            marks_.push_back(DayMark { day, fold_.mark(), open });
    };
    db.forEachSession(bounds_[firstDay], bounds_.last(), [&](const SessionRow& row) {
        dayTimes.add(row);
        const int key = keys.of(fold_, row);
        while (day + 1 < dayCount && row.start >= bounds_[day + 1])
            markNextDay();
        if (std::any_of(reaching.cbegin(), reaching.cend(), [&](const Reaching& r) { return r.id == row.id; }))
            return;
        fold_.add(key, row.start, row.end);
        if (row.end > bounds_[day + 1])
            open.append(Reaching { row.id, row.end });
    });
    while (day + 1 < dayCount)
        markNextDay();
    dayTimes.finish();

    facts_.summary = fold_.summary(QStringLiteral("range"), period_.start, 0, 0, now, QString(), QString());
}
