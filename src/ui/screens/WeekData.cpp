#include "ui/screens/WeekData.h"

#include "core/app/AppModel.h"
#include "core/ask/ScreenFacts.h"
#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"

#include <QHash>

#include <algorithm>

namespace {

double sum(const QHash<QString, double>& totals)
{
    double seconds = 0;
    for (const double value : totals)
        seconds += value;
    return seconds;
}

// A day with nothing recorded, shaped as the model shapes a day: made here
// for a day that has not come, so no streak is judged and no card number
// is taken for it.
DaySummary emptyDay(const AppModel& model, const QDate& date, double dayStart, double now)
{
    return DaySummary::build(
        formatDayKey(date), dayStart, {}, model.items(), 0, 0, now, model.userName(), model.machineName());
}

} // namespace

namespace Week {

QDate firstDate(int offset, double now, int dayEndsAt, Qt::DayOfWeek firstWeekday)
{
    // Today's logical date, not the calendar's: before the day-end hour the
    // week is still the one of the day before.
    const QDate today = LogicalDay::dateOf(now, dayEndsAt);
    const int back = (today.dayOfWeek() - static_cast<int>(firstWeekday) + 7) % 7;
    return today.addDays(-back + 7 * static_cast<qint64>(offset));
}

double weekStart(int offset, double now, int dayEndsAt, Qt::DayOfWeek firstWeekday)
{
    return LogicalDay::startOfDate(firstDate(offset, now, dayEndsAt, firstWeekday), dayEndsAt);
}

WeekPlan plan(int offset, double now, int dayEndsAt, Qt::DayOfWeek firstWeekday)
{
    WeekPlan plan;
    plan.dayEndsAt = dayEndsAt;
    plan.now = now;
    plan.today = LogicalDay::dateOf(now, dayEndsAt);
    plan.first = firstDate(offset, now, dayEndsAt, firstWeekday);
    return plan;
}

WeekReading read(const Database& db, const WeekPlan& plan)
{
    const int hour = plan.dayEndsAt;
    const double elapsed = plan.now - LogicalDay::startOfDate(plan.today, hour);
    WeekReading reading;
    for (int i = 0; i < 7; ++i) {
        const QDate date = plan.first.addDays(i);
        // A day that has not come is neither read nor judged.
        if (date > plan.today) {
            reading.sessions.append(QList<Session>());
            reading.lastWeek.append(0);
            continue;
        }
        const double start = LogicalDay::startOfDate(date, hour);
        reading.sessions.append(db.sessions(start, LogicalDay::startOfDate(date.addDays(1), hour)));
        // The same logical day a week earlier: all of it, or for today as
        // much of it as today has had.
        const QDate before = date.addDays(-7);
        const double from = LogicalDay::startOfDate(before, hour);
        const double to = date == plan.today ? from + elapsed : LogicalDay::startOfDate(before.addDays(1), hour);
        reading.lastWeek.append(sum(db.totals(from, to)));
    }
    return reading;
}

WeekData assemble(const AppModel& model, const WeekPlan& plan, WeekReading reading)
{
    const int hour = plan.dayEndsAt;
    WeekData data;
    data.days.reserve(7);
    for (int i = 0; i < 7; ++i) {
        WeekDay day;
        day.calendarDate = plan.first.addDays(i);
        day.date = LogicalDay::startOfDate(day.calendarDate, hour);
        day.isToday = day.calendarDate == plan.today;
        day.isFuture = day.calendarDate > plan.today;
        if (day.isFuture) {
            day.summary = emptyDay(model, day.calendarDate, day.date, plan.now);
        } else {
            day.lastWeek = reading.lastWeek.value(i);
            day.summary = model.summary(day.date, std::move(reading.sessions[i]), plan.now);
        }
        data.total += day.summary.total;
        data.lastTotal += day.lastWeek;
        data.deepWork += day.summary.deepWork;
        data.days.append(std::move(day));
    }
    data.top = mergeItems(data.days);
    if (data.top.size() > topCount)
        data.top.resize(topCount);
    return data;
}

WeekData load(const AppModel& model, int offset, double now, Qt::DayOfWeek firstWeekday)
{
    const WeekPlan week = plan(offset, now, model.dayEndsAt(), firstWeekday);
    return assemble(model, week, read(model.db(), week));
}

QList<WeekItem> mergeItems(const QList<WeekDay>& days)
{
    QList<WeekItem> items;
    QHash<QString, qsizetype> index;
    for (const WeekDay& day : days) {
        for (const Line& line : day.summary.lines) {
            const auto found = index.constFind(line.key);
            if (found == index.cend()) {
                index.insert(line.key, items.size());
                items.append({ line.key, line.name, line.seconds, line.category });
                continue;
            }
            // A later day's name and category stand: the item may have been
            // renamed or filed anew during the week.
            WeekItem& item = items[*found];
            item.seconds += line.seconds;
            item.name = line.name;
            item.category = line.category;
        }
    }
    std::stable_sort(
        items.begin(), items.end(), [](const WeekItem& a, const WeekItem& b) { return a.seconds > b.seconds; });
    return items;
}

QList<WeekDay> activeDays(const QList<WeekDay>& days)
{
    QList<WeekDay> active;
    for (const WeekDay& day : days) {
        if (day.summary.total >= activeMinimum)
            active.append(day);
    }
    return active;
}

double dailyAverage(const WeekData& data)
{
    // The whole week's time over the active days: a day under a minute
    // adds its seconds but is not a day on the clock.
    const qsizetype active = activeDays(data.days).size();
    return active > 0 ? data.total / static_cast<double>(active) : 0;
}

Awards awardsPick(const QList<WeekDay>& days)
{
    Awards awards;
    for (const WeekDay& day : days) {
        if (day.isFuture || !(day.summary.total >= activeMinimum))
            continue;
        // Only a strictly better day takes an award: the earliest wins ties.
        if (!awards.best || day.summary.deepWork > awards.best->summary.deepWork)
            awards.best = day;
        if (!awards.longest || day.summary.total > awards.longest->summary.total)
            awards.longest = day;
        if (!awards.lightest || day.summary.total < awards.lightest->summary.total)
            awards.lightest = day;
    }
    return awards;
}

BriefSource briefSource(const WeekData& data, int offset, double weekStart, int dayEndsAt)
{
    int begun = 0;
    for (const WeekDay& day : data.days)
        begun += day.isFuture ? 0 : 1;
    BriefSource source;
    source.period = Period { weekStart, std::max(begun, 1) };
    source.label = offset == 0 ? QStringLiteral("this week")
                               : QStringLiteral("in the week of ") + formatShortDay(source.period.firstDate(dayEndsAt));
    return source;
}

std::optional<QString> briefFacts(
    const WeekData& data, int offset, double weekStart, const Database& db, int dayEndsAt, double now)
{
    if (!(data.total >= activeMinimum))
        return std::nullopt;
    const BriefSource source = briefSource(data, offset, weekStart, dayEndsAt);
    return ScreenFacts::brief(source.period, source.label, db, dayEndsAt, now);
}

QString briefBase(int offset)
{
    return QStringLiteral("week-") + QString::number(offset);
}

QString datesLine(const QDate& first)
{
    return formatShortDay(first) + QStringLiteral(" \u2013 ") + formatShortDay(first.addDays(6));
}

QString totalTitle(int offset)
{
    return offset == 0 ? QStringLiteral("This week") : QStringLiteral("Week total");
}

std::optional<ComparisonChip> comparison(double total, double lastTotal)
{
    if (!(lastTotal >= activeMinimum))
        return std::nullopt;
    const double diff = total - lastTotal;
    return differenceChip(
        diff, QStringLiteral("Same as the week before"), diff > 0, QStringLiteral(" than the week before"));
}

QList<FigureText> figureTiles(const WeekData& data)
{
    const qsizetype active = activeDays(data.days).size();
    return {
        { QStringLiteral("Daily average"), formatDuration(dailyAverage(data)),
            formatCount(active, QStringLiteral("day")) + QStringLiteral(" on the clock") },
        { QStringLiteral("Deep work"), formatDuration(data.deepWork), QStringLiteral("Runs of 25m+") },
    };
}

QList<AwardText> awardTexts(const Awards& awards)
{
    const auto award = [](const QString& title, const std::optional<WeekDay>& day, bool deepWork,
                           const QString& caption, const QString& symbol) {
        AwardText text;
        text.symbol = symbol;
        text.text.title = title;
        if (!day) {
            text.text.figure = QStringLiteral("\u2013");
            text.text.caption = caption;
            return text;
        }
        text.text.figure = formatDuration(deepWork ? day->summary.deepWork : day->summary.total);
        text.text.caption = caption + QStringLiteral(" \u00b7 ") + formatWeekday(day->calendarDate);
        return text;
    };
    return {
        award(
            QStringLiteral("Best day"), awards.best, true, QStringLiteral("Most deep work"), QStringLiteral("rosette")),
        award(QStringLiteral("Longest day"), awards.longest, false, QStringLiteral("Most screen time"),
            QStringLiteral("flame")),
        award(QStringLiteral("Lightest day"), awards.lightest, false, QStringLiteral("Least screen time"),
            QStringLiteral("leaf")),
    };
}

} // namespace Week
