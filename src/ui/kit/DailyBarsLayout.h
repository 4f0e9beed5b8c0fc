#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/daymodel/ItemCategory.h"
#include "ui/kit/ChartTooltip.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// A range drawn day by day: one column per day, each a stack of category
// bars on one shared scale over a baseline, a dashed line at the average
// day and short day labels under the columns, as plain geometry.

// One day of the chart: its logical start and its summary.
using DailyBarsDay = std::pair<double, DaySummary>;

// Between the plot and the label strip, and the strip's height.
inline constexpr double dailyBarsLabelGap = 8;
inline constexpr double dailyBarsLabelHeight = 12;
// Bars reach this far below the plot's top at the full scale.
inline constexpr double dailyBarsHeadroom = 10;
// A day, or a category of it, with less than this shows no bar.
inline constexpr double dailyBarsShownSeconds = 60;
// The scale never drops below an hour.
inline constexpr double dailyBarsMinimumScale = 3600;
// Label centres stay about this far apart.
inline constexpr double dailyBarsLabelPitch = 46;
// The least room between two labels' texts.
inline constexpr double dailyBarsLabelSpacing = 4;
// Between the dashed rule and the average badge.
inline constexpr double dailyBarsBadgeSpacing = 6;

// The scale every bar is measured against: the biggest day's total, at
// least an hour.
double dailyBarsScale(const QList<DailyBarsDay>& days);
// The spacing between columns for a number of days in a width: 8 pt up to
// 14 days, 3 pt up to 45, 1 pt beyond; none at all once the gaps would
// take half the width, where they would leave the columns nothing.
double dailyBarsGap(qsizetype count, double width);
// The room left and right of a bar inside its column: 2 pt up to 45 days,
// none beyond, and never more than a quarter of the column.
double dailyBarsSidePadding(qsizetype count, double columnWidth);
// A day's categories with at least a minute, in the order make, talk,
// scroll, other.
QList<ItemCategory> dailyBarsCategories(const DaySummary& summary);
// Every `stride`-th day carries a label: enough that label centres stay
// about 46 pt apart in the strip's width.
int dailyBarsLabelStride(qsizetype count, double width);
// The stride the chart labels with: the one above, or the next wider one
// with which every label, the first and the last pulled in from the
// edges, keeps its room from its neighbours. `labelWidth` (i) is the
// width of day i's label; 0 when not even one label fits.
int dailyBarsFittingStride(qsizetype count, double width, const std::function<double(qsizetype)>& labelWidth);
// A day's label: its weekday, upper-cased, in a week or less; its day and
// month in a longer range.
QString dailyBarsLabel(const QDate& date, qsizetype count);

struct DailyBarPiece {
    QRectF rect;
    ItemCategory category;
};

struct DailyBarsColumn {
    int index = 0;
    double dayStart = 0;
    // The whole column, the plot's full height: its hit area and the
    // backdrop while it is pointed at.
    QRectF frame;
    double total = 0;
    // A day under a minute shows a small dot instead of a bar.
    bool showsDot = false;
    QRectF dot;
    // Bottom up: make at the bottom, other on top.
    QList<DailyBarPiece> pieces;
    // The bar's outline (all pieces), to clip its top corners.
    QRectF bar;
    // Where the day's hover card points: the top of a bar of the whole
    // total, over the middle of the column.
    QPointF tipPoint;
};

struct DailyBarsLabel {
    int index = 0;
    QString text;
    // The middle of the day's slot in the strip.
    QPointF centre;
    // Where the text goes: centred on the slot, pulled in from the edges.
    QRectF box;
};

struct DailyBarsAverage {
    // The badge, at the right end, and the dashed rule that runs through
    // its middle across the width it leaves.
    QRectF badge;
    QString text;
    double ruleY = 0;
    double ruleRight = 0;
};

struct DailyBarsLayout {
    double scale = dailyBarsMinimumScale;
    double gap = 0;
    double sidePadding = 0;
    double columnWidth = 0;
    QList<DailyBarsColumn> columns;
    QRectF baseline;
    std::optional<DailyBarsAverage> average;
    QList<DailyBarsLabel> labels;
};

// The sizes the layout needs measured: the badge's text and its height,
// and the width of a day label's text (none: labels take no width).
struct DailyBarsMetrics {
    double badgeTextWidth = 0;
    double badgeTextHeight = 12;
    std::function<double(const QString&)> labelWidth;
};

// width: the chart's; height: the plot's (the labels come below it);
// growth: 0 to 1, how far the bars have risen (they start at 2 %).
DailyBarsLayout layoutDailyBars(const QList<DailyBarsDay>& days, int dayEndsAt, double average, double width,
    double height, double growth, const DailyBarsMetrics& metrics = {});

// The average day a screen draws: the days' total over the days with at
// least a minute, 0 with none.
double dailyBarsAverage(const QList<DailyBarsDay>& days);

// The text of the average badge: "avg 2h 05m".
QString dailyBarsAverageText(double average);

// The column under a point, if any.
std::optional<int> dailyBarsColumnAt(const DailyBarsLayout& layout, QPointF point);

// The pointed day after the pointer enters (inside) or leaves column i: a
// column left after another was entered keeps the other one.
std::optional<int> dailyBarsHover(std::optional<int> current, int index, bool inside);

// What a screen reader calls a day of the chart, the keyboard on it: its
// long date and total, then its categories with a minute or more:
// "Wednesday 3 December, 2h 10m; Productivity 1h 30m, Social 40m".
QString dailyBarsDayName(const QDate& date, const DaySummary& summary);

// The hover card of a day: its long date, its total, its biggest item and
// a row per category with at least a minute, in the colour of productive
// or social time, whichever is more. None for a day under a minute.
std::optional<ChartTooltip> dailyBarsTooltip(const QDate& date, const DaySummary& summary);
