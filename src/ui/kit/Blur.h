#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <functional>

class QImage;
class QPainter;

// Soft edges: shadows under floating cards and glows behind icons. A blur
// radius is given as the design gives it, in points: the spread of a
// Gaussian whose standard deviation is half the radius (three box blurs in a
// row come within a few percent of it, at a cost that does not grow with
// the radius).

// Blurs a premultiplied ARGB image in place by a radius in its own pixels.
// Pixels beyond the edge count as clear, so leave a margin of 1.5 times the
// radius around anything that should fade out whole.
void blurImage(QImage& image, qreal radius);

// How far, in points, a blur of a radius reaches beyond what it blurs.
qreal blurReach(qreal radius);

// Draws a shape's shadow: the shape in a colour, moved by an offset and
// blurred by a radius, at the painter's device pixel ratio.
void paintShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius, QPointF offset);

// Draws whatever `draw` paints inside `bounds` (in the painter's
// coordinates), blurred by a radius: a glow from a filled circle, a soft
// copy of an icon. `draw` paints with the same coordinates as the painter.
void paintBlurred(QPainter& painter, const QRectF& bounds, qreal radius, const std::function<void(QPainter&)>& draw);
