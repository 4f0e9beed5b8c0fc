#pragma once

#include "ui/kit/FloatingTip.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <optional>

class QPainter;

// The small card that explains what the pointer rests on, in every chart,
// strip and tile: an accent bar and an upper-cased title, a large figure,
// an optional caption and optional rows, with a caret towards its anchor.
// The card never lives in the view that owns it: the view publishes it to
// the window's floating tip host (FloatingTip.h), which draws it above
// everything.

// One row of a tooltip.
struct TipRow {
    QUuid id = QUuid::createUuid();
    // A 7 x 7 swatch before the label, unless there is an icon.
    std::optional<QColor> color;
    // An item key: the row starts with that item's icon (14 pt).
    std::optional<QString> icon;
    QString label;
    QString value;
};

struct ChartTooltip {
    QString title; // shown upper-cased
    QString value; // the figure
    std::optional<QString> caption;
    QList<TipRow> rows;
    QColor accent; // the small bar before the title
    // False: the card stands above its anchor with the caret on its bottom
    // edge, pointing down; true: it hangs below with the caret on top.
    bool caretUp = false;
    // A fixed width in points; without one the card is as wide as its
    // content and at least 140.
    std::optional<qreal> width;
    // The caret's horizontal displacement from the card's centre.
    qreal caretX = 0;
};

struct ChartTooltipRowLayout {
    // The icon's or the swatch's square; none when the row has neither.
    std::optional<QRectF> lead;
    bool leadIsIcon = false;
    QRectF label;
    QString labelText; // elided to one line
    QRectF value;
};

// Where everything of a card goes, in the card's coordinates: (0, 0) is its
// top left, `size` its frame. The caret and the shadows reach beyond it.
struct ChartTooltipLayout {
    QSizeF size;
    QRectF accentBar;
    QRectF title;
    QString titleText; // upper-cased
    QRectF value;
    std::optional<QRectF> caption; // wrapped at the content width
    std::optional<QRectF> divider; // only with rows
    QList<ChartTooltipRowLayout> rows;
    // The caret: a 9 x 9 square turned by `caretAngle` degrees about its
    // centre, which lies 4.5 beyond the bottom (or top) edge.
    QPointF caretCentre;
    qreal caretAngle = 45;
};

namespace ChartTooltipMetrics {
inline constexpr qreal minimumWidth = 140;
inline constexpr qreal paddingX = 12;
inline constexpr qreal paddingY = 10;
inline constexpr qreal cornerRadius = 10;
inline constexpr qreal caretSide = 9;
// The caret's centre keeps this far from the card's left and right edges,
// clear of the rounded corners.
inline constexpr qreal caretInset = 14;
inline constexpr qreal rowIconSize = 14;
inline constexpr qreal swatchSide = 7;
} // namespace ChartTooltipMetrics

// The fonts of a card, shared by its layout and its painting.
struct ChartTooltipFonts {
    QFont title;
    QFont value;
    QFont caption;
    QFont rowLabel;
    QFont rowValue;
};
const ChartTooltipFonts& chartTooltipFonts();

ChartTooltipLayout layoutChartTooltip(const ChartTooltip& tooltip);

// Draws a card with its frame's top left at `topLeft`: shadows, surface,
// sheen, border, caret and content, in the current appearance.
void paintChartTooltip(
    QPainter& painter, const ChartTooltip& tooltip, const ChartTooltipLayout& layout, const QPointF& topLeft);

// A card as a tip the host can draw. It lays itself out once and keeps its
// picture for the appearance and pixel ratio it was last drawn in.
TipViewPtr makeTipView(ChartTooltip tooltip);
