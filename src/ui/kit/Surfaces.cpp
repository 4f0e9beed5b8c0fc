#include "ui/kit/Surfaces.h"

#include "ui/kit/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace {

// One continuous corner as three cubic Béziers, in units of the radius,
// for the top-right corner walked clockwise from the top edge: the points
// (distance from the corner along x, along y) of the usual approximation of
// the platform's continuous corner.
struct CornerCurve {
    QPointF c1, c2, end;
};
constexpr qreal cornerReach = 1.52866483;
const CornerCurve cornerCurves[] = {
    { { 1.08849323, 0 }, { 0.86840689, 0 }, { 0.66993427, 0.06549600 } },
    { { 0.37282392, 0.19393437 }, { 0.19393437, 0.37282392 }, { 0.06549600, 0.66993427 } },
    { { 0, 0.86840689 }, { 0, 1.08849323 }, { 0, cornerReach } },
};

// Adds the corner at `corner`, where `across` points from the corner along
// the edge walked towards it and `down` along the edge walked away from it.
void addCorner(QPainterPath& path, QPointF corner, QPointF across, QPointF down, qreal r)
{
    for (const CornerCurve& c : cornerCurves) {
        const auto at = [&](QPointF p) { return corner + across * (p.x() * r) + down * (p.y() * r); };
        path.cubicTo(at(c.c1), at(c.c2), at(c.end));
    }
}

} // namespace

namespace {

// A band of a width just inside a shape's edge, as an area to fill: a
// thin pen would be antialiased past the edge, a filled band never is.
QPainterPath insideBand(const QRectF& rect, qreal radius, qreal width)
{
    QPainterPath band = continuousRoundedRect(rect, radius);
    band.addPath(
        continuousRoundedRect(rect.adjusted(width, width, -width, -width), std::max(radius - width, qreal(0))));
    band.setFillRule(Qt::OddEvenFill);
    return band;
}

// One corner of such a band: the outer corner curve, across to the inner
// one and back along it.
QPainterPath cornerOfBand(QPointF corner, QPointF across, QPointF down, qreal r, qreal width)
{
    const QPointF inner = corner + (across + down) * width;
    const qreal ri = r - width;
    const auto outerAt = [&](QPointF p) { return corner + across * (p.x() * r) + down * (p.y() * r); };
    const auto innerAt = [&](QPointF p) { return inner + across * (p.x() * ri) + down * (p.y() * ri); };
    QPainterPath piece;
    piece.moveTo(outerAt({ cornerReach, 0 }));
    for (const CornerCurve& c : cornerCurves)
        piece.cubicTo(outerAt(c.c1), outerAt(c.c2), outerAt(c.end));
    piece.lineTo(innerAt({ 0, cornerReach }));
    for (int i = 2; i >= 0; --i) {
        const QPointF start = i > 0 ? cornerCurves[i - 1].end : QPointF(cornerReach, 0);
        piece.cubicTo(innerAt(cornerCurves[i].c2), innerAt(cornerCurves[i].c1), innerAt(start));
    }
    piece.closeSubpath();
    return piece;
}

} // namespace

// The whole band as one path costs the antialiasing rasterizer the panel's
// full area (most of a millisecond for a card); four small corner pieces
// and four straight strips cost a few percent.
void fillInsideEdgeBand(QPainter& painter, const QRectF& rect, qreal radius, qreal width)
{
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    const qreal r = std::clamp(radius, qreal(0), half);
    if (width <= 0 || width * 2 > half)
        return;
    if (r > 0 && (r * cornerReach > half || r <= width)) {
        painter.drawPath(insideBand(rect, radius, width));
        return;
    }
    const qreal reach = r * cornerReach;
    const qreal l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    const QBrush brush = painter.brush();
    painter.fillRect(QRectF(l + reach, t, rect.width() - 2 * reach, width), brush);
    painter.fillRect(QRectF(l + reach, b - width, rect.width() - 2 * reach, width), brush);
    if (r > 0) {
        painter.fillRect(QRectF(l, t + reach, width, rect.height() - 2 * reach), brush);
        painter.fillRect(QRectF(rt - width, t + reach, width, rect.height() - 2 * reach), brush);
        painter.drawPath(cornerOfBand({ rt, t }, { -1, 0 }, { 0, 1 }, r, width));
        painter.drawPath(cornerOfBand({ rt, b }, { 0, -1 }, { -1, 0 }, r, width));
        painter.drawPath(cornerOfBand({ l, b }, { 1, 0 }, { 0, -1 }, r, width));
        painter.drawPath(cornerOfBand({ l, t }, { 0, 1 }, { 1, 0 }, r, width));
    } else {
        painter.fillRect(QRectF(l, t + width, width, rect.height() - 2 * width), brush);
        painter.fillRect(QRectF(rt - width, t + width, width, rect.height() - 2 * width), brush);
    }
}

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    const qreal r = std::clamp(radius, qreal(0), half);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    if (r * cornerReach > half) {
        path.addRoundedRect(rect, r, r);
        return path;
    }
    const qreal l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    const qreal reach = r * cornerReach;
    path.moveTo(l + reach, t);
    path.lineTo(rt - reach, t);
    addCorner(path, { rt, t }, { -1, 0 }, { 0, 1 }, r);
    path.lineTo(rt, b - reach);
    addCorner(path, { rt, b }, { 0, -1 }, { -1, 0 }, r);
    path.lineTo(l + reach, b);
    addCorner(path, { l, b }, { 1, 0 }, { 0, -1 }, r);
    path.lineTo(l, t + reach);
    addCorner(path, { l, t }, { 0, 1 }, { 1, 0 }, r);
    path.closeSubpath();
    return path;
}

QPainterPath capsulePath(const QRectF& rect)
{
    QPainterPath path;
    const qreal r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

void paintSheen(QPainter& painter, const QRectF& panel, qreal radius)
{
    paintSheen(painter, panel, continuousRoundedRect(panel, radius));
}

void paintSheen(QPainter& painter, const QRectF& panel, const QPainterPath& shape, qreal opacity, qreal height)
{
    const QRectF band(panel.left(), panel.top(), panel.width(), std::min(height, panel.height()));
    QLinearGradient light(band.topLeft(), QPointF(band.left(), panel.top() + height));
    light.setColorAt(0, QColor(255, 255, 255, qRound(255 * std::clamp(opacity, 0.0, 1.0))));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A clip rectangle is cheap where intersecting the shape with the band
    // would not be.
    painter.setClipRect(band, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawPath(shape);
    painter.restore();
}

QRectF paperPanelContent(const QRectF& panel, qreal padding)
{
    return panel.adjusted(padding, padding, -padding, -padding);
}

QSizeF paperPanelSize(const QSizeF& content, qreal padding)
{
    return { content.width() + 2 * padding, content.height() + 2 * padding };
}

void paintPaperPanel(QPainter& painter, const QRectF& rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(ThemeColor::surface));
    const QPainterPath shape = continuousRoundedRect(rect, radius);
    painter.drawPath(shape);
    paintSheen(painter, rect, shape);
    // The border lies inside the edge, so the panel is exactly its rect.
    painter.setBrush(Theme::color(ThemeColor::hairline, 0.9));
    fillInsideEdgeBand(painter, rect, radius, 0.5);
    painter.restore();
}

void paintScreenBloom(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.fillRect(rect, Theme::color(ThemeColor::bloomBase));
    const auto glow = [&](QPointF unitCentre, qreal radius, QColor color, qreal opacity) {
        const QPointF centre(rect.left() + unitCentre.x() * rect.width(), rect.top() + unitCentre.y() * rect.height());
        QRadialGradient gradient(centre, radius);
        QColor inner = color;
        inner.setAlphaF(static_cast<float>(opacity));
        color.setAlpha(0);
        gradient.setColorAt(0, inner);
        gradient.setColorAt(1, color);
        // Past its radius a glow is clear: only its circle's square is
        // filled, a fraction of a tall screen's pixels.
        const QRectF reach(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        painter.fillRect(rect.intersected(reach), gradient);
    };
    glow({ 0.3, 0 }, 520, Theme::color(ThemeColor::accent), 0.16);
    glow({ 0.9, 0.05 }, 380, QColor(106, 60, 255), 0.07);
    painter.restore();
}

namespace {

QColor materialTone()
{
    return Theme::appearance() == Appearance::dark ? QColor(0x1E, 0x1E, 0x22, 168) : QColor(0xFF, 0xFF, 0xFF, 176);
}

} // namespace

void paintGlassBackground(QPainter& painter, const QPainterPath& shape)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(materialTone());
    painter.drawPath(shape);
    painter.restore();
}

void paintGlassPanel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& tint)
{
    const QPainterPath shape = continuousRoundedRect(rect, radius);
    paintGlassBackground(painter, shape);
    if (tint.alpha() > 0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawPath(shape);
        painter.restore();
    }
}

void paintGlassRim(QPainter& painter, const QRectF& rect, qreal radius)
{
    constexpr qreal width = 1;
    QLinearGradient rim(rect.topLeft(), rect.bottomLeft());
    rim.setColorAt(0, QColor(255, 255, 255, qRound(255 * 0.45)));
    rim.setColorAt(0.5, QColor(255, 255, 255, qRound(255 * 0.06)));
    rim.setColorAt(1, QColor(255, 255, 255, qRound(255 * 0.02)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rim);
    fillInsideEdgeBand(painter, rect, radius, width);
    painter.restore();
}
