#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The surfaces every screen stands on, as plain drawing functions in the
// current appearance; the widgets in SurfaceWidgets.h wrap them. Sizes are
// points (logical pixels).

// A rounded rectangle with continuous corners: the curvature eases into the
// straight edges instead of meeting them at a tangent point, so each corner
// takes about 1.53 times its radius along each edge. A radius too large for
// that falls back to plain circular corners, down to a capsule; radius 0 is
// the plain rectangle.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);
// Ends of half the height (or width) on the shorter sides.
QPainterPath capsulePath(const QRectF& rect);

// The faint light along the top of a rounded panel: white from 0.045
// opacity at the top edge to clear 60 points down, clipped to the panel.
inline constexpr qreal sheenHeight = 60;
void paintSheen(QPainter& painter, const QRectF& panel, qreal radius);
// The same over a shape already made for the panel, at a strength and
// depth of its own where asked (floating cards carry a shorter, brighter
// one).
void paintSheen(QPainter& painter, const QRectF& panel, const QPainterPath& shape, qreal opacity = 0.045,
    qreal height = sheenHeight);

// Fills the band of a width just inside a continuous rounded rectangle's
// edge with the painter's brush: a border that stays inside the shape,
// where a thin pen would be antialiased past the edge.
void fillInsideEdgeBand(QPainter& painter, const QRectF& rect, qreal radius, qreal width);

// The opaque card of the screens: surface fill, sheen, and a half-point
// hairline stroked inside the edge, so the panel is exactly `rect`.
void paintPaperPanel(QPainter& painter, const QRectF& rect, qreal radius);
// Where a paper panel's content goes, and how big a panel is for a content.
QRectF paperPanelContent(const QRectF& panel, qreal padding);
QSizeF paperPanelSize(const QSizeF& content, qreal padding);

// The window's background: the bloom base with a soft accent glow from the
// upper left and a fainter violet one from the upper right. The glows keep
// their size in points whatever the window's size.
void paintScreenBloom(QPainter& painter, const QRectF& rect);

// Glass where the platform offers none: a translucent panel in the shape,
// in the material's tone for the appearance, with the tint (usually clear)
// over it. No view of this app puts glass over busy content (it floats over
// the screen bloom and flat panels), so a blur of what lies behind would not
// show; none is made.
void paintGlassPanel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& tint = Qt::transparent);
void paintGlassBackground(QPainter& painter, const QPainterPath& shape);
// The highlight rim over a glass panel: a 1-point stroke inside the edge, in
// white fading from 0.45 at the top through 0.06 to 0.02 at the bottom,
// added to what lies below so it only brightens.
void paintGlassRim(QPainter& painter, const QRectF& rect, qreal radius);
