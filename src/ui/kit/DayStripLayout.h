#pragma once

#include "core/daymodel/DaySummary.h"
#include "ui/kit/ChartGeometry.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// One day as a horizontal timeline from punch-in to punch-out: a rounded
// bar per segment, hatching where no segment covers the time, hour labels
// under it and a legend, as plain geometry. The time axis exists only when
// both punch times are there and punch-out is later than punch-in.

inline constexpr double stripRowSpacing = 10;
inline constexpr double stripHourRowHeight = 12;
// The widest a hover card gets; a narrower strip's card is the strip.
inline constexpr double stripTipWidth = 230;
// How close the card's caret comes to the card's ends.
inline constexpr double stripCaretInset = ChartTooltipMetrics::caretInset;
// Beyond this many labels a damaged punch span (weeks, years) gets a
// wider step; a real day never needs it.
inline constexpr int stripMaximumTicks = 12;

struct StripAxis {
    double punchIn = 0;
    double punchOut = 0;

    double span() const { return punchOut - punchIn; }
};
std::optional<StripAxis> stripAxis(const DaySummary& summary);

struct StripBar {
    QRectF rect;
    ItemCategory category;
    double start = 0;
};

struct StripTick {
    double time = 0;
    QString text; // "HH:mm"
    double x = 0;
};

struct StripLegendEntry {
    // None: the away entry, drawn with the hatch.
    std::optional<ItemCategory> category;
    QString name;
    QString value;
    // The help tag: what the category holds (none for away).
    QString help;
};

// The instants the hour row labels: from the first whole hour after
// punch-in, every hour up to 4 hours on the clock, every two up to 10 and
// every three above that, while they lie before punch-out. A span so long
// that more than a dozen would fall in it steps in multiples of three
// hours instead, so a damaged span never yields thousands of labels.
QList<double> stripTickTimes(double punchIn, double punchOut);

struct DayStripLayout {
    std::optional<StripAxis> axis;
    double width = 0;
    double height = 0;
    QList<StripBar> bars;
    QList<StripTick> ticks;
};
// width: the strip's width; height: the bar row's.
DayStripLayout layoutDayStrip(const DaySummary& summary, double width, double height);

// The stretch under the pointer at x in the bar row; none without a time
// axis.
std::optional<Stretch> stripStretchAt(const DaySummary& summary, double width, double x);

// The outline around a hovered stretch, at least 4 pt wide.
QRectF stripOutline(const StripAxis& axis, double width, double height, const Stretch& stretch);

// Where the hover card goes: its width, its centre measured from the
// strip's left edge (it follows the pointer but never leaves the strip),
// and the caret's offset from the card's centre (towards the pointer, at
// least 14 pt inside the card's ends).
struct StripTipPlacement {
    double cardWidth = 0;
    double centre = 0;
    double caretX = 0;
};
StripTipPlacement stripTipPlacement(double width, double pointerX);

// The hover card of a stretch on a strip: the stretch's card, as wide as
// the placement says, its caret towards the pointer, on the given side.
ChartTooltip stripTooltip(const Stretch& stretch, const StripTipPlacement& placement, bool below);

// The legend: each category with at least a minute, in the order make,
// talk, scroll, other, then away time when it comes to a minute.
QList<StripLegendEntry> stripLegend(const DaySummary& summary);

// A legend entry: a 10 pt swatch, the name, the value.
QSizeF legendItemSize(const StripLegendEntry& entry);
void paintLegendItem(QPainter& painter, QPointF topLeft, const StripLegendEntry& entry);

// Away time: the track colour with faint lines rising to the right at 45
// degrees, 5 pt apart.
void paintHatch(QPainter& painter, const QRectF& rect);
