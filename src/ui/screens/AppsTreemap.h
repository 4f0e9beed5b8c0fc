#pragma once

#include "ui/kit/ChartTooltip.h"
#include "ui/screens/AppsRows.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

// The treemap over the Apps & Sites list: the geometry that divides a
// rectangle among values, which rows get a tile of their own, and the size
// class and tooltips of each tile.

namespace Treemap {

// Squarified layout: one rectangle per value, with an area proportional to
// it, in the order of the values (never sorted). Rows are grown along the
// shorter side of what is left for as long as the worst aspect ratio in
// the row does not get worse. A value that is zero, negative or not finite
// gets a zero rectangle and takes no part in the layout, so a row's sum is
// never zero; with no positive value, or a rectangle without area, every
// value gets a zero rectangle.
QList<QRectF> layout(const QList<double>& values, const QRectF& rect);

// The worst aspect ratio of a row of value indices laid along `side`, at
// `scale` area per unit of value; infinity for an empty row or one with a
// value that is not above zero.
double worstRatio(const QList<int>& row, const QList<double>& values, double side, double scale);

} // namespace Treemap

// Which rows get a tile, and what the tiles weigh.
struct TreemapSection {
    double total = 0;
    double denominator = 1; // max(1, total): every share is against it
    QList<AppsRow> tiles; // a leading run of the visible rows, at most 8
    QList<AppsRow> rest; // folded into the More tile
    double restSeconds = 0;
    // The tiles' seconds, then the More weight when there is a rest.
    QList<double> values;
};
TreemapSection treemapSection(const QList<AppsRow>& visible, AppsRange range);

namespace TreemapMetrics {
inline constexpr double height = 260;
inline constexpr double gap = 3; // each tile is inset by this on every side
inline constexpr double cornerRadius = 16;
inline constexpr int maxTiles = 8;
inline constexpr double tileShare = 0.05;
inline constexpr double moreShare = 0.09;
} // namespace TreemapMetrics

enum class TreemapTileClass { large, medium, wide, small };
TreemapTileClass treemapTileClass(QSizeF size);

// A tile as laid out: its frame (already inset), whether it is the More
// tile, and for an item tile its row and rank.
struct TreemapCell {
    QRectF frame;
    bool more = false;
    int index = 0; // into the section's tiles
    TreemapTileClass sizeClass = TreemapTileClass::small;
};
QList<TreemapCell> layoutTreemapCells(const TreemapSection& section, QSizeF size);

// The integer nearest to share × 100, halves away from zero.
qint64 treemapPercent(double seconds, double denominator);

// The hover card of a tile that is not large (a large tile shows every
// figure itself).
ChartTooltip treemapTileTip(const AppsRow& row, double seconds, double denominator, const QColor& tint);
// The hover card of the More tile: six rows at most, then "and N more".
ChartTooltip treemapMoreTip(const QList<AppsRow>& rest, double restSeconds, AppsRange range);
// How many icons the More tile shows.
int treemapMoreIcons(double width, qsizetype rows);
