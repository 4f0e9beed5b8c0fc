#pragma once

#include "ui/card/PaperStyle.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// The drawing primitives a card is made of: the paper ground with its grain,
// the torn edge, rules, worn ink, rubber stamps and the barcode. Every
// pattern is a pure function of its seed and size, worked out as plain
// values first (so it can be checked) and then painted.

// The pixels per point a painter draws at: its device's ratio times the
// scale of its transform. Pictures made for it are made at this density.
qreal painterPixelsPerPoint(const QPainter& painter);

// --- Paper ground ---------------------------------------------------------

struct GrainSpeck {
    QRectF rect; // the speck's ellipse
    qreal opacity = 0;
};

struct GrainPattern {
    QList<GrainSpeck> specks; // one per 38 square points
    QList<QLineF> fibres; // one per 14 points of height, always running down
};

// The grain of a ground of a size, from the ground's seed (the generator
// starts at seed + 7919). A size that is not finite and positive has no
// grain.
GrainPattern grainPattern(qint64 seed, QSizeF size);

// The paper colour with a faint sheen, light at the top, gone halfway down
// and a little dark at the bottom, for a ground `height` points high, in
// every pixel of `image` (at its device pixel ratio). The sheen changes by a
// level only every dozen points, so it is worked out finer than eight bits
// and dithered: set plainly, its steps show as bands on the dark paper. A
// see-through ground is laid with the sheen over what the image holds.
void fillPaperSheen(QImage& image, const PaperStyle& style, qreal height);

// The whole ground, the sheen and the grain over it, as one picture of
// size × scale pixels (device pixel ratio `scale`), kept in a small process-wide cache by style, seed, size and
// scale: a card redrawn with the same inputs reuses its grain. Main thread.
QImage paperGroundImage(const PaperStyle& style, qint64 seed, QSizeF size, qreal scale);
void clearPaperGroundCache();

// --- Fills ----------------------------------------------------------------

// Fills a rectangle as QPainter::fillRect does, a few rows of pixels at a
// time. The raster engine shares a fill of more than about 32 rows out
// among its threads, and the hundreds of bars on a busy card's day strip
// each woke them, at more processor time than the drawing itself. The
// pieces are cut at whole rows of the device's pixels, so together they
// give exactly the pixels of the one fill. Under a turning or shearing
// transform the rectangle is filled in one piece.
void fillRectInRows(QPainter& painter, const QRectF& rect, const QColor& color);

// --- Edges and rules ------------------------------------------------------

// The card's outline: top corners rounded by `radius`, a zigzag of teeth
// along the bottom whose points touch the bottom edge, running from the
// right edge to the left. At least one tooth, however narrow the rectangle.
QPainterPath tornEdgePath(const QRectF& rect, qreal tooth, qreal depth, qreal radius);

// Each rule is a horizontal line across its rectangle's middle (the leader
// 3 points below it), in its colour at its own opacity.
void paintRule(QPainter& painter, const QRectF& rect, const QColor& color); // fine dashes
void paintDoubleRule(QPainter& painter, const QRectF& rect, const QColor& color); // two solid bars
void paintPerforation(QPainter& painter, const QRectF& rect, const QColor& color); // round holes
void paintLeader(QPainter& painter, const QRectF& rect, const QColor& color); // dotted leader
// How high a double rule stands: two 0.75-point bars 2 points apart.
inline constexpr qreal doubleRuleHeight = 3.5;

// --- Worn ink -------------------------------------------------------------

// Where ink wore off a mark of a size: one tiny hole per 22 square points,
// each (x, y, d, d). None for a size that is not finite and positive.
QList<QRectF> inkHoles(qint64 seed, QSizeF size);
// Takes the holes out of whatever was drawn in the rectangle (the painter's
// coordinates), leaving them transparent.
void eraseInkHoles(QPainter& painter, const QRectF& rect, qint64 seed);

// --- Stamps ---------------------------------------------------------------

// A stamp's type: the monospaced design at `size`, bold, letters spaced by
// an eighth of the size.
QFont stampFont(qreal size);
// A stamp's ideal size: its text with padding around it.
QSizeF stampSize(const QString& text, qreal size);
// A rubber stamp centred at `centre`: its text in a thick frame with a
// thin one inside, worn (seeded by the text's hash), at 88 % and turned by
// `angle` degrees about its centre.
void paintStamp(QPainter& painter, QPointF centre, const QString& text, const QColor& color, qreal angle, qreal size);

// --- Barcode --------------------------------------------------------------

// The widths (1, 2 or 3 points) of a barcode's bars and gaps, alternating
// and starting with a bar, drawn from the hash of `seed` until they cover
// the width less 4 points. None when that is not positive.
QList<int> barcodeWidths(const QString& seed, qreal width);
// The bars at the rectangle's left edge, each as high as the rectangle.
void paintBarcode(QPainter& painter, const QRectF& rect, const QString& seed, const QColor& color);
