#include "ui/screens/TodayFigures.h"

#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"
#include "core/theme/StretchTexts.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace LogicalDay;

namespace {

constexpr double minute = 60;
constexpr double deepStamp = 3 * 3600.0;
constexpr double deepDay = 3600;
constexpr int heroCount = 3;
constexpr int listEnd = 9;

QString grouped(qint64 value)
{
    return QLocale().toString(value);
}

int wholeHours(double from, double to)
{
    return int(std::trunc((to - from) / 3600));
}

} // namespace

std::optional<ComparisonChip> differenceChip(double diff, const QString& same, bool sameUp, const QString& against)
{
    if (std::abs(diff) < minute)
        return ComparisonChip { same, sameUp };
    return ComparisonChip {
        formatDuration(std::abs(diff)) + (diff > 0 ? QStringLiteral(" more") : QStringLiteral(" less")) + against,
        diff > 0,
    };
}

TodayPlace resolveTodayPlace(const PeriodChoice& choice, double now, int dayEndsAt)
{
    TodayPlace place;
    place.choice = choice;
    place.period = choice.resolve(now, dayEndsAt);
    place.todayStart = startOf(now, dayEndsAt);
    place.isToday = place.period.days == 1 && place.period.start == place.todayStart;
    place.isRange = place.period.days >= 2;
    place.canGoForward = canStepForward(place.period, now, dayEndsAt);
    return place;
}

QString todayTitle(const TodayPlace& place, int dayEndsAt)
{
    const Period& period = place.period;
    if (place.isToday)
        return QStringLiteral("Today");
    if (period.days == 1) {
        const double yesterday = startOfDate(dateOf(place.todayStart, dayEndsAt).addDays(-1), dayEndsAt);
        if (period.start == yesterday)
            return QStringLiteral("Yesterday");
        return formatLongDay(period.firstDate(dayEndsAt));
    }
    const DatePreset preset = place.choice.preset;
    if (preset == DatePreset::thisMonth)
        return formatMonthYear(period.firstDate(dayEndsAt));
    if (preset == DatePreset::month30 && place.choice.offset == 0)
        return QStringLiteral("Last 30 days");
    if (preset == DatePreset::week && place.choice.offset == 0)
        return QStringLiteral("Last 7 days");
    return formatCount(period.days, QStringLiteral("day"));
}

QString todaySubtitle(const TodayPlace& place, double now, int dayEndsAt)
{
    if (place.isRange)
        return place.period.label(dayEndsAt);
    QString text = formatLongDay(place.period.firstDate(dayEndsAt));
    // After midnight, today still runs until the day-end hour: say so, or
    // the date above reads like yesterday's.
    if (place.isToday && dayEndsAt > 0 && localDateTime(now).date() != dateOf(place.period.start, dayEndsAt))
        text += formatPattern(" \u00b7 runs until %02d:00", dayEndsAt);
    return text;
}

QString todayBriefBase(const TodayPlace& place)
{
    QString start = QString::number(place.period.start, 'f', QLocale::FloatingPointShortest);
    if (!start.contains(QLatin1Char('.')))
        start += QStringLiteral(".0");
    return (place.isRange ? QStringLiteral("range-") : QStringLiteral("day-")) + start + QLatin1Char('-')
        + QString::number(place.period.days);
}

QString todayBriefLabel(const TodayPlace& place, const QString& title)
{
    if (place.isRange) {
        if (title.startsWith(QLatin1String("Last")))
            return QStringLiteral("over the ") + title.toLower();
        return QStringLiteral("in ") + title;
    }
    if (place.isToday)
        return QStringLiteral("today");
    // "You were on screen for 2h yesterday", not "on Yesterday".
    if (title == QLatin1String("Yesterday"))
        return QStringLiteral("yesterday");
    return QStringLiteral("on ") + title;
}

QString liveStatusText(bool paused, bool idle, bool blind)
{
    if (paused)
        return QStringLiteral("Paused");
    if (blind)
        return QStringLiteral("Can\u2019t see windows");
    if (idle)
        return QStringLiteral("Away");
    return QStringLiteral("On the clock");
}

PeriodChoice openDayChoice(double dayStart)
{
    PeriodChoice choice;
    choice.custom = Period { dayStart, 1 };
    choice.preset = DatePreset::custom;
    choice.offset = 0;
    return choice;
}

WeekAgo weekAgoSpan(const DaySummary& day, bool isToday, double now, int dayEndsAt)
{
    WeekAgo span;
    span.date = dateOf(day.dayStart, dayEndsAt).addDays(-7);
    span.from = startOfDate(span.date, dayEndsAt);
    span.to = span.from + (isToday ? now - day.dayStart : 86400);
    return span;
}

double secondsOnScreen(const Database& db, double from, double to)
{
    double seconds = 0;
    for (double item : db.totals(from, to))
        seconds += item;
    return seconds;
}

std::optional<ComparisonChip> dayComparison(const DaySummary& day, const WeekAgo& span, double before)
{
    if (!(before >= minute))
        return std::nullopt;
    const QString weekday = formatWeekday(span.date);
    return differenceChip(
        day.total - before, QStringLiteral("Same as last ") + weekday, true, QStringLiteral(" than last ") + weekday);
}

std::optional<ComparisonChip> dayComparison(
    const DaySummary& day, bool isToday, double now, int dayEndsAt, const Database& db)
{
    const WeekAgo span = weekAgoSpan(day, isToday, now, dayEndsAt);
    return dayComparison(day, span, secondsOnScreen(db, span.from, span.to));
}

std::optional<ComparisonChip> rangeComparison(const RangeData& range)
{
    if (!(range.previousTotal >= minute))
        return std::nullopt;
    const qsizetype days = range.days.size();
    return differenceChip(range.summary.total - range.previousTotal,
        formatPattern("Same as the %lld days before", qlonglong(days)), range.summary.total > range.previousTotal,
        formatPattern(" than the %lld days before", qlonglong(days)));
}

QList<BreakdownFigure> breakdownFigures(const CategorySeconds& categories)
{
    QList<BreakdownFigure> rows;
    for (ItemCategory category : ItemCategory::allCases) {
        const auto found = categories.constFind(category);
        if (found == categories.cend() || !(*found >= minute))
            continue;
        rows.append({ category, category.displayName(), categoryBlurb(category), *found });
    }
    return rows;
}

double breakdownShare(double seconds, double of)
{
    return std::min(1.0, seconds / std::max(of, 1.0));
}

QString percentText(double share)
{
    return formatPattern("%lld%%", qlonglong(std::llround(share * 100)));
}

QString dayShareLine(const DaySummary& day)
{
    return QStringLiteral("Share of the ") + formatDuration(std::max(day.onClock, day.total))
        + QStringLiteral(" since you punched in at ")
        + (day.punchIn ? formatClock(*day.punchIn) : QStringLiteral("--:--"));
}

DayTiles dayTiles(const DaySummary& day, bool isToday, double now)
{
    DayTiles tiles;
    const QString since = day.punchIn ? formatClock(*day.punchIn) : QStringLiteral("--:--");
    tiles.clock = { QStringLiteral("On the clock"), formatDuration(day.onClock), QStringLiteral("Since ") + since };

    tiles.deepWork = { QStringLiteral("Deep work"), formatDuration(day.deepWork),
        day.longestRun >= minute ? QStringLiteral("Longest run ") + formatDuration(day.longestRun)
                                 : QStringLiteral("Runs of 25m+ in Productivity apps") };

    const qint64 perHour = qint64(std::trunc(double(day.switches) / std::max(day.onClock / 3600, 1.0)));
    tiles.switches = { QStringLiteral("App switches"), grouped(day.switches),
        QStringLiteral("About ") + QString::number(perHour) + QStringLiteral(" an hour") };

    const double away = std::max(day.onClock - day.total, 0.0);
    const qint64 awayPercent = qint64(std::trunc(away / std::max(day.onClock, 1.0) * 100));
    tiles.away = { QStringLiteral("Away"), formatDuration(away),
        QString::number(awayPercent) + QStringLiteral("% of the clock") };

    // The sparkline runs from the punch-in hour to now (today) or to the
    // punch-out, kept inside the 24 buckets and never backwards, so a
    // 25-hour day or a late punch-in still gives a valid slice.
    const int first = std::clamp(wholeHours(day.dayStart, day.punchIn.value_or(day.dayStart)), 0, 23);
    const double end = isToday ? now : day.punchOut.value_or(day.dayStart);
    const int last = std::min(std::max(wholeHours(day.dayStart, end), first), 23);
    const HourProfile hours = day.hourly();
    for (int h = first; h <= last; ++h) {
        double sum = 0;
        for (double seconds : hours[size_t(h)])
            sum += seconds;
        tiles.sparkValues.append(sum);
        tiles.sparkLabels.append(formatClockSpan(day.dayStart + h * 3600.0, day.dayStart + (h + 1) * 3600.0));
    }
    if (tiles.sparkValues.size() < 2) {
        tiles.sparkValues = { 0, 0 };
        tiles.sparkLabels.clear();
    }

    tiles.deepShare = day.deepWork / deepStamp;
    tiles.deepPercent = formatPattern("%lld%%", qlonglong(std::trunc(std::min(tiles.deepShare, 1.0) * 100)));
    tiles.stampValue = formatDuration(day.deepWork) + QStringLiteral(" of 3h");
    tiles.stampCaption = day.deepWork >= deepStamp
        ? QStringLiteral("DEEP WORK 3H+ earned")
        : formatDuration(deepStamp - day.deepWork) + QStringLiteral(" to go \u00b7 runs of 25m+ in Productivity apps");
    return tiles;
}

RangeFigures rangeFigures(const RangeData& range)
{
    RangeFigures figures;
    figures.activeDays = range.activeDays();
    figures.dayCount = int(range.days.size());
    figures.average = figures.activeDays > 0 ? range.summary.total / figures.activeDays : 0;
    for (const auto& [start, summary] : range.days) {
        // Strictly greater: of equal days the earliest is the busiest.
        if (!figures.busiest || summary.total > figures.busiest->second)
            figures.busiest = std::pair(start, summary.total);
        if (summary.deepWork >= deepDay)
            ++figures.deepDays;
        figures.switches += summary.switches;
    }
    return figures;
}

RangeTiles rangeTiles(const RangeData& range, int dayEndsAt)
{
    const RangeFigures f = rangeFigures(range);
    RangeTiles tiles;
    tiles.average = { QStringLiteral("Daily average"), formatDuration(f.average),
        formatPattern("%d of %d days on the clock", f.activeDays, f.dayCount) };
    tiles.deepWork = { QStringLiteral("Deep work"), formatDuration(range.summary.deepWork),
        formatPattern("%d day%s with an hour or more", f.deepDays, f.deepDays == 1 ? "" : "s") };
    if (f.busiest)
        tiles.busiest = { QStringLiteral("Busiest day"), formatDuration(f.busiest->second),
            formatLongDay(dateOf(f.busiest->first, dayEndsAt)) };
    else
        tiles.busiest = { QStringLiteral("Busiest day"), QStringLiteral("\u2013"), QString() };
    tiles.switches = { QStringLiteral("App switches"), grouped(f.switches),
        QStringLiteral("About ") + grouped(f.switches / std::max(f.activeDays, 1)) + QStringLiteral(" a day") };
    for (const auto& [start, summary] : range.days) {
        tiles.sparkValues.append(summary.total);
        tiles.sparkLabels.append(formatLongDay(dateOf(start, dayEndsAt)));
    }
    tiles.deepProgress = double(f.deepDays) / std::max(f.dayCount, 1);
    return tiles;
}

QString typicalDayNote(int activeDays)
{
    return formatPattern(
        "Average per hour across %lld active day%s", qlonglong(activeDays), activeDays == 1 ? "" : "s");
}

TopAppsSlice sliceTopApps(const QList<Line>& lines, double total)
{
    TopAppsSlice slice;
    slice.total = std::max(total, 1.0);
    slice.heroes = lines.mid(0, heroCount);
    if (lines.size() > heroCount) {
        slice.list = lines.mid(heroCount, listEnd - heroCount);
        slice.listScale = lines.first().seconds;
    }
    return slice;
}

QString heroSubtitle(const Line& line)
{
    return formatCount(line.qty, QStringLiteral("visit")) + QStringLiteral(" \u00b7 ") + line.category.displayName();
}

QString printScheduleText(int printMinutes)
{
    return formatPattern("Prints at %02d:%02d", printMinutes / 60, printMinutes % 60);
}
