#pragma once

#include "core/daymodel/DaySummary.h"
#include "ui/card/ShareStyle.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// The share image as a layout: a day's paper card, scaled to fit, turned a
// little and shadowed, on a backdrop, under a brand bar and an optional
// headline with the day's total, over a footer with the caption and the web
// address. Everything is worked out from the summary, the style and the
// card's natural size; paintShareCanvas draws exactly this.

// The item the image features: the day's first line not hidden from cards
// (lines come most time first); none when every line is hidden or there
// are none.
std::optional<Line> shareTopLine(const DaySummary& s);
// The colour the app backdrop glows in: the top item's tint, or the accent
// when there is no top item. In the light appearance, as the image is.
QColor shareTint(const DaySummary& s);

// How much the card is scaled: never above its natural size, never wider
// than 296 points, and short enough to leave the brand bar, the headline
// and the footer their room (their reserves in `headlineReserve` and
// `captionReserve`).
qreal shareCardScale(const ShareStyle& style, QSizeF cardSize);
qreal shareHeadlineReserve(const ShareStyle& style);
qreal shareCaptionReserve(const ShareStyle& style);
inline constexpr qreal shareCardMaxWidth = 296;

// One text of the canvas, drawn in the canvas ink at its opacity.
struct ShareText {
    QString text;
    QFont font;
    QRectF rect;
    qreal opacity = 1;
};

struct ShareCanvasLayout {
    QSizeF size; // 360 x 640 or 360 x 450
    // The colour of every text: dark on linen, white elsewhere.
    QColor ink;
    QRectF logo;
    ShareText brand; // "Quorlane"
    ShareText date; // "FRI 07 MAR 2025"
    // Only with the headline on.
    std::optional<ShareText> headlineLabel; // "SCREEN TIME"
    std::optional<ShareText> total; // "5h 03m"
    // Only on a story with a top item: its icon and "mostly … app switches".
    std::optional<QRectF> topIcon;
    std::optional<ShareText> topText;
    std::optional<Line> topLine;
    // The scaled card's frame before its turn, the scale and the turn
    // (degrees, counter-clockwise negative).
    QRectF card;
    qreal cardScale = 1;
    qreal cardAngle = 0;
    qreal shadowOpacity = 0;
    std::optional<ShareText> caption;
    ShareText host;
};

ShareCanvasLayout layoutShareCanvas(const DaySummary& s, const ShareStyle& style, QSizeF cardSize);

// Draws the canvas with its top-left corner at the painter's origin, at the
// painter's own pixels per point; nothing outside 360 x H.
void paintShareCanvas(QPainter& painter, const DaySummary& s, const ShareStyle& style);
