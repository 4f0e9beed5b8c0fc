#include "ui/kit/BrandMarks.h"

#include "ui/kit/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <cmath>

namespace {

// The glyph is drawn from its design, where y grows upward from the bottom
// of the 16-point label.
constexpr qreal labelHeight = 16;

QPointF up(qreal x, qreal y)
{
    return { x, labelHeight - y };
}

} // namespace

namespace {

constexpr qreal minX = 0.5, minY = 1.5, maxX = 11.5, maxY = 14.5;

QPainterPath cardOutline()
{
    constexpr qreal corner = 1.5, fold = 3.5;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(up(minX + corner, minY));
    path.lineTo(up(maxX - corner, minY));
    path.cubicTo(up(maxX, minY), up(maxX, minY), up(maxX, minY + corner));
    path.lineTo(up(maxX, maxY - fold));
    path.lineTo(up(maxX - fold, maxY));
    path.lineTo(up(minX + corner, maxY));
    path.cubicTo(up(minX, maxY), up(minX, maxY), up(minX, maxY - corner));
    path.lineTo(up(minX, minY + corner));
    path.closeSubpath();
    return path;
}

} // namespace

QPainterPath punchedCardGlyph()
{
    constexpr qreal hole = 1.8;
    QPainterPath path = cardOutline();

    const qreal columns[] = { minX + 2.6, minX + 6.2 };
    const qreal rows[] = { minY + 3.0, minY + 6.2, minY + 9.4 };
    for (qreal row : rows) {
        for (qreal column : columns) {
            // The top row stops short of the fold: one hole, at the left.
            if (row == rows[2] && column > minX + 5)
                continue;
            // (column, row) is the square's lower-left corner.
            path.addRect(QRectF(up(column, row + hole), QSizeF(hole, hole)));
        }
    }
    return path;
}

QPainterPath pausedCardGlyph()
{
    QPainterPath path = cardOutline();
    constexpr qreal bar = 1.8, height = 6.4, bottom = minY + 3.0;
    for (const qreal left : { minX + 2.8, minX + 6.4 })
        path.addRect(QRectF(up(left, bottom + height), QSizeF(bar, height)));
    return path;
}

qreal logoRadius(const QRectF& box)
{
    return box.width() * 0.26;
}

QPainterPath logoGlyph(const QRectF& box)
{
    // The glyph's 12 x 16 box, scaled to fill most of the tile's height.
    const qreal scale = box.height() * 0.66 / 13.0;
    const QPainterPath glyph = punchedCardGlyph();
    const QRectF bounds = glyph.boundingRect();
    QTransform placed;
    placed.translate(box.center().x(), box.center().y());
    placed.scale(scale, scale);
    placed.translate(-bounds.center().x(), -bounds.center().y());
    return placed.map(glyph);
}

void drawLogo(QPainter& painter, const QRectF& box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = logoRadius(box);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, Theme::color(ThemeColor::accentText));
    fill.setColorAt(1, Theme::color(ThemeColor::accent));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    painter.setBrush(Theme::color(ThemeColor::white));
    painter.drawPath(logoGlyph(box));
    painter.restore();
}

void drawAskDial(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(box.width(), box.height());
    const qreal line = std::max(1.2, side * 0.11);
    const QRectF ring(
        box.center().x() - side / 2 + line / 2, box.center().y() - side / 2 + line / 2, side - line, side - line);
    QPen pen(color, line, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // An open ring, its gap at the bottom like a gauge.
    painter.drawArc(ring, -60 * 16, 300 * 16);
    const QPointF centre = ring.center();
    const qreal hand = ring.width() * 0.34;
    const qreal angle = 45.0 * M_PI / 180.0;
    painter.drawLine(centre, centre + QPointF(std::cos(angle) * hand, -std::sin(angle) * hand));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, line * 0.9, line * 0.9);
    painter.restore();
}
