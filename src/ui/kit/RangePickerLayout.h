#pragma once

#include "core/daymodel/Period.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The range picker's logic as plain values: the quick picks, the month
// grid, the heat of each day and the two-click selection, and where every
// part of the picker goes. Every day here is a logical day start, derived
// from its calendar date through the one logical-day function.

// What the picker reads of the app. The app hands over its model's; tests
// hand over their own.
struct RangePickerSource {
    // The current instant (Unix seconds).
    std::function<double()> now;
    // The hour at which a logical day ends.
    std::function<int()> dayEndsAt;
    // (day start, seconds on screen) for `count` logical days from `start`.
    std::function<QList<QPair<double, double>>(double start, int count)> dayTotals;
    // The first recorded session's start; none with nothing recorded.
    std::function<std::optional<double>()> firstStart;
};

struct QuickPick {
    QString title;
    Period period;
};

// The seven ready-made periods, in order: this week, last week, this month,
// last month, the last 90 days, the year to date and all time; the running
// ones end with today. `firstWeekday` is the calendar's (Qt numbering).
QList<QuickPick> rangeQuickPicks(
    double now, int dayEndsAt, std::optional<double> firstStart, Qt::DayOfWeek firstWeekday);

// A calendar month as the grid shows it.
struct RangeMonth {
    QDate first; // its first day
    int days = 0;
    // Empty cells before day 1, so it falls under its weekday.
    int leadingBlanks = 0;
    // The very short weekday names, starting with the first weekday.
    QStringList weekdays;
};
RangeMonth rangeMonth(const QDate& anyDay, Qt::DayOfWeek firstWeekday);
// The logical start of day number `n` (from 1) of the month.
double rangeDayStart(const RangeMonth& month, int n, int dayEndsAt);

// Seconds on screen by calendar date, from the app's day totals (repeated
// days add up).
using RangeTotals = QHash<QDate, double>;
RangeTotals foldDayTotals(const QList<QPair<double, double>>& totals, int dayEndsAt);
// The month's busiest day, at least an hour.
double rangeHeatScale(const RangeTotals& totals);
// A day's dot: none (0) under a minute, else 0.15 to 0.75 of the scale.
double rangeHeat(double total, double scale);
// The day's hover help: its long date, and its time from a minute on.
QString rangeDayHelp(const QDate& date, double total);

// The selection, driven by clicks: the first click (or the first after a
// complete range) starts a range, the second ends it, earlier or later.
// While the end is open, the pointed day previews it.
struct RangeSelection {
    std::optional<double> start;
    std::optional<double> end;
    std::optional<double> hoverDay;

    // Opening on a period: a complete selection of its first and last day.
    void seed(const Period& initial, int dayEndsAt);
    void click(double day);
    // The pointer enters (inside) or leaves a day; leaving clears the day
    // only when no other day was entered since.
    void hover(bool inside, double day);

    // The ordered ends as drawn (the pointed day stands in for an open end).
    QPair<std::optional<double>, std::optional<double>> drawnBand() const;
    // The ordered ends as the footer and Apply take them (no preview).
    QPair<std::optional<double>, std::optional<double>> chosenBand() const;
    // Days in the chosen band: 0 with no start.
    int count() const;
    // "Pick a start day", or the chosen day or days.
    QString firstLine(int dayEndsAt) const;
    // "Now pick an end day" while the end is open, else "7 days".
    QString secondLine() const;
    // What Apply applies: from the earlier day, at least one day; none
    // without a start.
    std::optional<Period> applied() const;
};

struct RangeDayCell {
    bool inRange = false;
    bool isEdge = false;
    bool isFuture = false;
};
RangeDayCell rangeDayCell(const RangeSelection& selection, double day, double today);

// Whether the month can step forward: not from the calendar month of the
// current instant (the logical day plays no part).
bool rangeCanStepForward(const QDate& month, double now);

// Where the picker's parts go. Sizes are points.
namespace RangePickerMetrics {
inline constexpr double quickWidth = 140;
inline constexpr double quickPadding = 14;
inline constexpr double quickRowHeight = 26;
inline constexpr double quickRowSpacing = 2;
inline constexpr double headingGap = 6;
inline constexpr double calendarWidth = 300;
inline constexpr double calendarPadding = 16;
inline constexpr double calendarSpacing = 12;
inline constexpr double cellWidth = 36;
inline constexpr double cellHeight = 34;
inline constexpr double headerCellHeight = 18;
inline constexpr double rowSpacing = 3;
inline constexpr double monthButtonSide = 24;
inline constexpr double monthButtonSpacing = 8;
} // namespace RangePickerMetrics

// Measured heights and the Apply button's size.
struct RangePickerTextMetrics {
    double headingHeight = 11;
    double titleHeight = 16;
    double firstLineHeight = 15;
    double secondLineHeight = 14;
    QSizeF apply { 64, 28 };
};

struct RangePickerGeometry {
    QSizeF size;
    QRectF quickColumn; // its tinted background, padding included
    QRectF heading;
    QList<QRectF> quickRows;
    QRectF divider;
    QRectF title;
    QRectF previousMonth;
    QRectF nextMonth;
    QList<QRectF> weekdayCells;
    // Cell of day number n at index n - 1.
    QList<QRectF> dayCells;
    QRectF firstLine;
    QRectF secondLine;
    QRectF apply;
};
RangePickerGeometry layoutRangePicker(int quickPicks, const RangeMonth& month, const RangePickerTextMetrics& metrics);

// What lies under a point.
struct RangePickerHit {
    enum class Kind { none, quickPick, day, previousMonth, nextMonth };
    Kind kind = Kind::none;
    int index = 0; // the quick pick, or the day number
    bool operator==(const RangePickerHit&) const = default;
};
RangePickerHit rangePickerHitAt(const RangePickerGeometry& geometry, QPointF point);
