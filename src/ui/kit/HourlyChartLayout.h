#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/daymodel/ItemCategory.h"
#include "ui/kit/ChartTooltip.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// How one day's (or an average day's) screen time falls on the 24 hours of
// the logical day: a column per hour, each a stack of category bars on one
// shared scale, as plain geometry.

// The columns' frame is `height` high; below it, after a gap, the labels.
inline constexpr double hourlyColumnGap = 4;
inline constexpr double hourlyLabelGap = 8;
inline constexpr double hourlyLabelHeight = 12;
// An hour, or a category within it, with less than this shows no bar.
inline constexpr double hourlyShownSeconds = 20;
// The scale never drops below half an hour.
inline constexpr double hourlyMinimumScale = 1800;
// Bars stand below the columns' top by this much at the full scale.
inline constexpr double hourlyHeadroom = 26;

// The total of an hour: the sum of its categories (damaged values count as
// nothing).
double hourTotal(const CategorySeconds& bucket);
// The scale every bar is measured against: the busiest hour's total, at
// least half an hour.
double hourlyScale(const HourProfile& buckets);
// The categories an hour shows, in the order make, talk, scroll, other:
// those with at least 20 seconds.
QList<ItemCategory> shownCategories(const CategorySeconds& bucket);
// Today, the whole hours from the day start to now (0 in the first hour);
// -1 on another day, which matches no column.
int hourlyCurrentHour(double dayStart, bool isToday, double now);

struct HourBarPiece {
    QRectF rect;
    ItemCategory category;
};

struct HourColumn {
    int hour = 0;
    // The whole column, its hit area and the shade while it is pointed at.
    QRectF frame;
    double total = 0;
    bool future = false;
    bool now = false;
    // An hour under 20 seconds shows a small dot instead of a bar.
    bool showsDot = false;
    QRectF dot;
    // Bottom up: make at the bottom, other on top.
    QList<HourBarPiece> pieces;
    // The bar's outline (all pieces), to clip its top corners and glow.
    QRectF bar;
};

struct HourLabel {
    int hour = 0;
    QString text;
    QPointF centre;
    // The label of the three-hour group that holds the current hour.
    bool current = false;
};

struct HourlyChartLayout {
    double scale = hourlyMinimumScale;
    int currentHour = -1;
    QList<HourColumn> columns;
    QRectF baseline;
    QList<HourLabel> labels;
};

// width: the chart's width; height: its columns' height; growth: 0 to 1,
// how far the bars have risen (they start at 2 % of their height).
HourlyChartLayout layoutHourlyChart(
    const HourProfile& buckets, double dayStart, bool isToday, double now, double width, double height, double growth);

// The column under a point, if any.
std::optional<int> hourlyColumnAt(const HourlyChartLayout& layout, QPointF point);

// The hover card's caption for an hour: the share of the hour on screen,
// or, for an average day of a period, a note saying so.
QString hourlyCaption(double total, bool averaged);
// The hover card of hour k: its clock span, its total, its caption and a
// row per shown category, in the dominant category's colour.
ChartTooltip hourlyTooltip(const CategorySeconds& bucket, int hour, double dayStart, bool averaged);

// The category with the most seconds among those shown (the earlier in the
// order make, talk, scroll, other on a tie); none when none is shown.
std::optional<ItemCategory> dominantCategory(const CategorySeconds& bucket);
