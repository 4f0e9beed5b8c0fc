#pragma once

#include "core/daymodel/ItemCategory.h"
#include "ui/kit/ChartTooltip.h"
#include "ui/kit/DailyBarsLayout.h"
#include "ui/screens/WeekData.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// The Week screen's chart by day as plain geometry: an hours axis with grid
// lines, one column per day with the day's bar stacked by category beside a
// dashed ghost of the same day a week earlier (a dashed placeholder for a
// day still to come), a dashed line at the daily average, and under each
// column the weekday with the day's total.

namespace WeekChart {

inline constexpr double plotHeight = 270;
inline constexpr double axisWidth = 26;
inline constexpr double axisGap = 10;
inline constexpr double barWidth = 38;
inline constexpr double ghostWidth = 10;
inline constexpr double ghostGap = 5;
inline constexpr double highlightInset = 6;
inline constexpr double placeholderHeight = 26;
// Between the plot and the weekday row, and the row's two lines.
inline constexpr double labelsGap = 18;
inline constexpr double weekdayHeight = 14;
inline constexpr double labelSpacing = 3;
inline constexpr double totalHeight = 16;
// Room the widget leaves above the plot for the top axis label and the
// average pill, which reach above the plot's top edge.
inline constexpr double topRoom = 8;
// The bars stand at this share of their height until the first load grows them.
inline constexpr double seedGrowth = 0.02;

// The axis: its spacing (1, 2 or 4 hours) and the value at the plot's top,
// a whole number of steps, at least two hours.
struct Scale {
    double step = 3600;
    double top = 7200;
    bool operator==(const Scale&) const = default;
};
Scale scale(const QList<WeekDay>& days);

// "0", "1h", "12h".
QString hourLabel(double value);

struct AxisLabel {
    QString text;
    double y = 0; // the middle of its grid line
};

struct Piece {
    QRectF rect;
    ItemCategory category;
};

struct Column {
    int index = 0;
    QRectF frame; // the whole column: hit area
    QRectF highlight; // the backdrop while pointed at
    QRectF ghost; // last week's dashed outline, at full height from the start
    bool ghostShown = false;
    std::optional<QRectF> placeholder; // a day still to come
    QList<Piece> pieces; // bottom up: make first
    QRectF bar; // all pieces, to round its top corners
    bool glows = false; // today
    QPointF tipPoint; // the top of the bar, over the middle of the column
    // The weekday row.
    QString weekday;
    QString total;
    QRectF weekdayRect;
    QRectF totalRect;
};

struct Average {
    QString text; // "avg 2h 30m"
    QRectF pill;
    double ruleY = 0;
    double ruleLeft = 0;
    double ruleRight = 0;
};

struct Layout {
    Scale scale;
    QRectF plot;
    QList<AxisLabel> axis;
    QList<double> gridLines; // y of each line's top, 1 pt high
    QRectF baseline;
    QList<Column> columns;
    std::optional<Average> average;
    double height = 0;
};

// The average pill's measured text.
struct Metrics {
    double pillTextWidth = 0;
    double pillTextHeight = 12;
};

// width: the whole chart's, axis included; growth: 0 to 1, how far the
// bars have risen.
Layout layout(const QList<WeekDay>& days, double average, double width, double growth, const Metrics& metrics = {});

// The column under a point.
std::optional<int> columnAt(const Layout& layout, QPointF point);

// The categories the legend lists: those with a minute on at least one day.
QList<ItemCategory> legendCategories(const QList<WeekDay>& days);

// The hover card of a day: none for a day to come or under a minute.
std::optional<ChartTooltip> dayTip(const WeekDay& day);

} // namespace WeekChart
