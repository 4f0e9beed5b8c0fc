#include "Interface/Widgets/ChartGeometry.h"

#include "Interface/Widgets/Surfaces.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

std::optional<Stretch> stretchAt(const DaySummary& summary, double t)
{
    if (!std::isfinite(t))
        return std::nullopt;
    for (const Segment& segment : summary.segments) {
        if (segment.start <= t && t <= segment.end)
            return Stretch { segment.start, segment.end, segment.category };
    }
    if (!summary.punchIn || !summary.punchOut || !(*summary.punchIn <= t && t <= *summary.punchOut))
        return std::nullopt;
    Stretch gap { *summary.punchIn, *summary.punchOut, std::nullopt };
    for (auto it = summary.segments.crbegin(); it != summary.segments.crend(); ++it) {
        if (it->end <= t) {
            gap.start = it->end;
            break;
        }
    }
    for (const Segment& segment : summary.segments) {
        if (segment.start >= t) {
            gap.end = segment.start;
            break;
        }
    }
    return gap;
}

ThemeColor stretchThemeColor(const std::optional<ItemCategory>& category)
{
    return category ? categoryThemeColor(*category) : ThemeColor::faint;
}

double nonNegative(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0;
}

double clampedFinite(double value, double low, double high)
{
    if (std::isnan(value))
        return low;
    return std::clamp(value, low, high);
}

int boundedInt(double value, int low, int high)
{
    return static_cast<int>(clampedFinite(value, low, high));
}

QRectF labelBox(QPointF centre, QSizeF size, double left, double right)
{
    QRectF box(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    if (box.right() > right)
        box.moveRight(right);
    if (box.left() < left)
        box.moveLeft(left);
    return box;
}

QLinearGradient colourGradient(const QColor& colour, QPointF from, QPointF to)
{
    QLinearGradient gradient(from, to);
    QColor lit = colour.lighter(118);
    lit.setAlphaF(colour.alphaF());
    gradient.setColorAt(0, lit);
    gradient.setColorAt(1, colour);
    return gradient;
}

QPainterPath topRoundedRect(const QRectF& rect, qreal radius)
{
    if (rect.isEmpty())
        return {};
    // The same continuous corners as everywhere, with the bottom ones pushed
    // below the rectangle and cut off.
    QPainterPath extended = continuousRoundedRect(rect.adjusted(0, 0, 0, 2 * radius + 1), radius);
    QPainterPath box;
    box.addRect(rect);
    return extended.intersected(box);
}

void paintGlow(QPainter& painter, const QPainterPath& shape, const QColor& colour, qreal radius)
{
    if (!(radius > 0) || shape.isEmpty() || colour.alpha() == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only outside the shape: the shape itself is filled once, at the full
    // colour, as the middle of a blurred shadow is.
    QPainterPath outside;
    outside.addRect(shape.boundingRect().adjusted(-radius - 2, -radius - 2, radius + 2, radius + 2));
    outside = outside.subtracted(shape);
    painter.setClipPath(outside, Qt::IntersectClip);
    // Each layer covers a band out to its own reach; where n of them overlap
    // the opacity adds up to 1 - 0.5^(n / layers): half at the edge, falling
    // to none at the radius.
    const int layers = std::clamp(static_cast<int>(std::ceil(radius)), 3, 12);
    QColor layer = colour;
    layer.setAlphaF(static_cast<float>(colour.alphaF() * (1 - std::pow(0.5, 1.0 / layers))));
    painter.setBrush(Qt::NoBrush);
    for (int i = layers; i >= 1; --i) {
        painter.setPen(QPen(layer, 2 * radius * i / layers, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(shape);
    }
    painter.restore();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(shape);
    painter.restore();
}
