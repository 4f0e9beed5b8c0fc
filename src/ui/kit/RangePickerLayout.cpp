#include "ui/kit/RangePickerLayout.h"

#include "core/base/Counts.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Whole days from one logical day start to another: days of 23 or 25 hours
// round to one.
int daysBetween(double from, double to)
{
    const double n = std::round((to - from) / 86400.0);
    return std::isfinite(n) ? static_cast<int>(std::clamp(n, -2.0e9, 2.0e9)) : 0;
}

} // namespace

QList<QuickPick> rangeQuickPicks(
    double now, int dayEndsAt, std::optional<double> firstStart, Qt::DayOfWeek firstWeekday)
{
    const double today = LogicalDay::startOf(now, dayEndsAt);
    const QDate date = LogicalDay::dateOf(today, dayEndsAt);
    const QDate weekStart = date.addDays(-((date.dayOfWeek() - firstWeekday + 7) % 7));
    const QDate monthStart(date.year(), date.month(), 1);
    const QDate previousMonth = monthStart.addMonths(-1);
    const auto dayStart = [&](const QDate& d) { return LogicalDay::startOfDate(d, dayEndsAt); };
    const double firstDay = firstStart ? LogicalDay::startOf(*firstStart, dayEndsAt) : today;
    return {
        { QStringLiteral("This week"), Period::runningFrom(weekStart, today, dayEndsAt) },
        { QStringLiteral("Last week"), Period { dayStart(weekStart.addDays(-7)), 7 } },
        { QStringLiteral("This month"), Period::runningFrom(monthStart, today, dayEndsAt) },
        { QStringLiteral("Last month"), Period { dayStart(previousMonth), previousMonth.daysInMonth() } },
        { QStringLiteral("Last 90 days"), Period { dayStart(date.addDays(-89)), 90 } },
        { QStringLiteral("Year to date"), Period::runningFrom(QDate(date.year(), 1, 1), today, dayEndsAt) },
        { QStringLiteral("All time"), Period::between(firstDay, today) },
    };
}

RangeMonth rangeMonth(const QDate& anyDay, Qt::DayOfWeek firstWeekday)
{
    RangeMonth month;
    month.first = QDate(anyDay.year(), anyDay.month(), 1);
    month.days = month.first.daysInMonth();
    month.leadingBlanks = (month.first.dayOfWeek() - firstWeekday + 7) % 7;
    const QLocale locale;
    for (int i = 0; i < 7; ++i) {
        const int weekday = (firstWeekday - 1 + i) % 7 + 1;
        month.weekdays.append(locale.standaloneDayName(weekday, QLocale::NarrowFormat));
    }
    return month;
}

double rangeDayStart(const RangeMonth& month, int n, int dayEndsAt)
{
    return LogicalDay::startOfDate(month.first.addDays(n - 1), dayEndsAt);
}

RangeTotals foldDayTotals(const QList<QPair<double, double>>& totals, int dayEndsAt)
{
    RangeTotals map;
    for (const auto& [start, seconds] : totals) {
        if (std::isfinite(seconds) && seconds > 0)
            map[LogicalDay::dateOf(start, dayEndsAt)] += seconds;
    }
    return map;
}

double rangeHeatScale(const RangeTotals& totals)
{
    double scale = 3600;
    for (const double seconds : totals)
        scale = std::max(scale, seconds);
    return std::isfinite(scale) ? scale : 3600;
}

double rangeHeat(double total, double scale)
{
    if (!(total >= 60) || !(scale > 0))
        return 0;
    return 0.15 + 0.6 * std::min(total / scale, 1.0);
}

QString rangeDayHelp(const QDate& date, double total)
{
    QString text = formatLongDay(date);
    if (total >= 60)
        text += QStringLiteral(" · ") + formatDuration(total);
    return text;
}

void RangeSelection::seed(const Period& initial, int dayEndsAt)
{
    start = initial.start;
    end = initial.dayStart(std::max(initial.days, 1) - 1, dayEndsAt);
}

void RangeSelection::click(double day)
{
    if (!start || end) {
        start = day;
        end.reset();
    } else {
        end = day;
    }
}

void RangeSelection::hover(bool inside, double day)
{
    if (inside)
        hoverDay = day;
    else if (hoverDay == day)
        hoverDay.reset();
}

namespace {

QPair<std::optional<double>, std::optional<double>> ordered(std::optional<double> a, std::optional<double> b)
{
    if (a && b)
        return { std::min(*a, *b), std::max(*a, *b) };
    return { a, a };
}

} // namespace

QPair<std::optional<double>, std::optional<double>> RangeSelection::drawnBand() const
{
    return ordered(start, end ? end : hoverDay);
}

QPair<std::optional<double>, std::optional<double>> RangeSelection::chosenBand() const
{
    return ordered(start, end ? end : start);
}

int RangeSelection::count() const
{
    const auto [low, high] = chosenBand();
    if (!low || !high)
        return 0;
    return daysBetween(*low, *high) + 1;
}

QString RangeSelection::firstLine(int dayEndsAt) const
{
    const auto [low, high] = chosenBand();
    if (!low || !high)
        return QStringLiteral("Pick a start day");
    const QString first = formatShortDay(LogicalDay::dateOf(*low, dayEndsAt));
    if (*low == *high)
        return first;
    return first + QStringLiteral(" – ") + formatShortDay(LogicalDay::dateOf(*high, dayEndsAt));
}

QString RangeSelection::secondLine() const
{
    if (start && !end)
        return QStringLiteral("Now pick an end day");
    const int n = count();
    return formatCount(n, QStringLiteral("day"));
}

std::optional<Period> RangeSelection::applied() const
{
    const std::optional<double> low = chosenBand().first;
    if (!low)
        return std::nullopt;
    return Period { *low, std::max(count(), 1) };
}

RangeDayCell rangeDayCell(const RangeSelection& selection, double day, double today)
{
    const auto [low, high] = selection.drawnBand();
    RangeDayCell cell;
    cell.inRange = low && high && *low <= day && day <= *high;
    cell.isEdge = (low && day == *low) || (high && day == *high);
    cell.isFuture = day > today;
    return cell;
}

bool rangeCanStepForward(const QDate& month, double now)
{
    const QDate current = localDateTime(now).date();
    return month.year() != current.year() || month.month() != current.month();
}

RangePickerGeometry layoutRangePicker(int quickPicks, const RangeMonth& month, const RangePickerTextMetrics& metrics)
{
    using namespace RangePickerMetrics;
    RangePickerGeometry g;

    // Left: the quick picks.
    const double quickOuter = quickWidth + 2 * quickPadding;
    double y = quickPadding;
    g.heading = QRectF(quickPadding, y, quickWidth, metrics.headingHeight);
    y += metrics.headingHeight + headingGap;
    for (int i = 0; i < quickPicks; ++i) {
        if (i > 0)
            y += quickRowSpacing;
        g.quickRows.append(QRectF(quickPadding, y, quickWidth, quickRowHeight));
        y += quickRowHeight;
    }
    const double quickHeight = y + quickPadding;

    // Right: the month, the grid and the footer.
    const double left = quickOuter + 1;
    const double inner = calendarWidth - 2 * calendarPadding;
    y = calendarPadding;
    const double headerHeight = std::max(metrics.titleHeight, monthButtonSide);
    g.nextMonth = QRectF(left + calendarPadding + inner - monthButtonSide, y + (headerHeight - monthButtonSide) / 2,
        monthButtonSide, monthButtonSide);
    g.previousMonth = g.nextMonth.translated(-(monthButtonSide + monthButtonSpacing), 0);
    g.title = QRectF(left + calendarPadding, y + (headerHeight - metrics.titleHeight) / 2,
        std::max(g.previousMonth.left() - monthButtonSpacing - left - calendarPadding, 0.0), metrics.titleHeight);
    y += headerHeight + calendarSpacing;

    const double gridLeft = left + calendarPadding + (inner - 7 * cellWidth) / 2;
    for (int i = 0; i < 7; ++i)
        g.weekdayCells.append(QRectF(gridLeft + i * cellWidth, y, cellWidth, headerCellHeight));
    y += headerCellHeight;
    const int cells = month.leadingBlanks + month.days;
    const int rows = (cells + 6) / 7;
    for (int n = 1; n <= month.days; ++n) {
        const int cell = month.leadingBlanks + n - 1;
        const double top = y + rowSpacing + (cell / 7) * (cellHeight + rowSpacing);
        g.dayCells.append(QRectF(gridLeft + (cell % 7) * cellWidth, top, cellWidth, cellHeight));
    }
    y += rows * (rowSpacing + cellHeight) + calendarSpacing;

    const double linesHeight = metrics.firstLineHeight + 1 + metrics.secondLineHeight;
    const double footerHeight = std::max(linesHeight, metrics.apply.height());
    const double linesTop = y + (footerHeight - linesHeight) / 2;
    g.apply = QRectF(left + calendarPadding + inner - metrics.apply.width(),
        y + (footerHeight - metrics.apply.height()) / 2, metrics.apply.width(), metrics.apply.height());
    const double linesWidth = std::max(g.apply.left() - 8 - left - calendarPadding, 0.0);
    g.firstLine = QRectF(left + calendarPadding, linesTop, linesWidth, metrics.firstLineHeight);
    g.secondLine = QRectF(left + calendarPadding, g.firstLine.bottom() + 1, linesWidth, metrics.secondLineHeight);
    const double calendarHeight = y + footerHeight + calendarPadding;

    const double height = std::max(quickHeight, calendarHeight);
    // The tint runs the picker's full height, so the column reads as one
    // panel beside the calendar.
    g.quickColumn = QRectF(0, 0, quickOuter, height);
    g.divider = QRectF(quickOuter, 0, 1, height);
    g.size = QSizeF(left + calendarWidth, height);
    return g;
}

RangePickerHit rangePickerHitAt(const RangePickerGeometry& geometry, QPointF point)
{
    for (qsizetype i = 0; i < geometry.quickRows.size(); ++i) {
        if (geometry.quickRows[i].contains(point))
            return { RangePickerHit::Kind::quickPick, static_cast<int>(i) };
    }
    for (qsizetype i = 0; i < geometry.dayCells.size(); ++i) {
        if (geometry.dayCells[i].contains(point))
            return { RangePickerHit::Kind::day, static_cast<int>(i + 1) };
    }
    if (geometry.previousMonth.contains(point))
        return { RangePickerHit::Kind::previousMonth, 0 };
    if (geometry.nextMonth.contains(point))
        return { RangePickerHit::Kind::nextMonth, 0 };
    return {};
}
