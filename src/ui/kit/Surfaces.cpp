#include "ui/kit/Surfaces.h"

#include "ui/kit/Dither.h"
#include "ui/kit/Glow.h"
#include "ui/kit/SharedBands.h"
#include "ui/kit/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRgba64>

#include <QList>
#include <QPaintDevice>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <cmath>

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
// one and back along it, and the band's straight stretches on to where the
// strips take over, `toAcross` and `toDown` from the corner (about the
// curve's reach).
QPainterPath cornerOfBand(
    QPointF corner, QPointF across, QPointF down, qreal r, qreal width, qreal toAcross, qreal toDown)
{
    const QPointF inner = corner + (across + down) * width;
    const qreal ri = r - width;
    const auto outerAt = [&](QPointF p) { return corner + across * (p.x() * r) + down * (p.y() * r); };
    const auto innerAt = [&](QPointF p) { return inner + across * (p.x() * ri) + down * (p.y() * ri); };
    QPainterPath piece;
    piece.moveTo(corner + across * toAcross);
    piece.lineTo(outerAt({ cornerReach, 0 }));
    for (const CornerCurve& c : cornerCurves)
        piece.cubicTo(outerAt(c.c1), outerAt(c.c2), outerAt(c.end));
    piece.lineTo(corner + down * toDown);
    // The inner curve is shorter than the outer one: the straight inner
    // edge runs on to the strip, so no notch is left where the two meet.
    piece.lineTo(corner + down * toDown + across * width);
    piece.lineTo(innerAt({ 0, cornerReach }));
    for (int i = 2; i >= 0; --i) {
        const QPointF start = i > 0 ? cornerCurves[i - 1].end : QPointF(cornerReach, 0);
        piece.cubicTo(innerAt(cornerCurves[i].c2), innerAt(cornerCurves[i].c1), innerAt(start));
    }
    piece.lineTo(corner + across * toAcross + down * width);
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
    const qreal l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    const QBrush brush = painter.brush();
    if (r <= 0) {
        painter.fillRect(QRectF(l, t, rect.width(), width), brush);
        painter.fillRect(QRectF(l, b - width, rect.width(), width), brush);
        painter.fillRect(QRectF(l, t + width, width, rect.height() - 2 * width), brush);
        painter.fillRect(QRectF(rt - width, t + width, width, rect.height() - 2 * width), brush);
        return;
    }
    // Where the painter draws without turning, each corner piece meets its
    // strips on a line between device pixels: a pixel that two antialiased
    // pieces both covered in part would let the ground show through.
    const qreal reach = r * cornerReach;
    const QTransform& device = painter.deviceTransform();
    const bool straight = device.type() <= QTransform::TxScale && device.m11() != 0 && device.m22() != 0;
    const auto onPixels = [straight](qreal v, qreal scale, qreal offset) {
        return straight ? (std::round(v * scale + offset) - offset) / scale : v;
    };
    const qreal x0 = onPixels(l + reach, device.m11(), device.dx());
    const qreal x1 = std::max(x0, onPixels(rt - reach, device.m11(), device.dx()));
    const qreal y0 = onPixels(t + reach, device.m22(), device.dy());
    const qreal y1 = std::max(y0, onPixels(b - reach, device.m22(), device.dy()));
    painter.fillRect(QRectF(x0, t, x1 - x0, width), brush);
    painter.fillRect(QRectF(x0, b - width, x1 - x0, width), brush);
    painter.fillRect(QRectF(l, y0, width, y1 - y0), brush);
    painter.fillRect(QRectF(rt - width, y0, width, y1 - y0), brush);
    painter.drawPath(cornerOfBand({ rt, t }, { -1, 0 }, { 0, 1 }, r, width, rt - x1, y0 - t));
    painter.drawPath(cornerOfBand({ rt, b }, { 0, -1 }, { -1, 0 }, r, width, b - y1, rt - x1));
    painter.drawPath(cornerOfBand({ l, b }, { 1, 0 }, { 0, -1 }, r, width, x0 - l, b - y1));
    painter.drawPath(cornerOfBand({ l, t }, { 0, 1 }, { 1, 0 }, r, width, y0 - t, x0 - l));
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

namespace {

// The bloom's two glows, from the top of the window.
struct BloomGlow {
    QPointF unitCentre;
    qreal radius;
    QColor color;
    qreal opacity;
};

struct BloomPicture {
    QSize pixels;
    qreal ratio = 0;
    QRgb base = 0;
    QRgb accent = 0;
    QImage image;
};

// The part of the bloom the glows reach, drawn finer than eight bits and set
// in eight bits through the dither. A glow of a few percent over hundreds of
// points changes by one level only every few dozen pixels: rounded, those
// steps show as rings, most of all on the light base.
QImage bloomGlows(const QSizeF& size, qreal ratio, const QColor& base, const BloomGlow (&glows)[2])
{
    qreal reach = 0;
    for (const BloomGlow& g : glows)
        reach = std::max(reach, g.unitCentre.y() * size.height() + g.radius);
    const QSize pixels(qCeil(size.width() * ratio), qCeil(std::min(size.height(), reach) * ratio));
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(ratio);
    // The gradients drawn at sixteen bits a channel, one pixel a point: a
    // glow changes by less than a tenth of a level from one point to the
    // next, so the device's finer pixels read their point's colour and only
    // the dither works at their size. They are drawn a band of rows at a
    // time into one small buffer per thread: a deep copy of the whole area
    // is megabytes of fresh memory (a page fault every 4 KiB, slow on
    // virtual machines). The bands share no pixels, so the window's first
    // paint has them worked out on several processors at once.
    constexpr int bandRows = 16;
    const QSize points = finePictureSize(pixels, ratio);
    if (points.isEmpty())
        return QImage();
    // Every device row whose point lies in a band, worked out up front.
    const int bands = (points.height() + bandRows - 1) / bandRows;
    QList<int> firstRow(bands + 1, pixels.height());
    for (int y = 0, band = 0; band < bands; ++band) {
        firstRow[band] = y;
        const int end = std::min(points.height(), (band + 1) * bandRows);
        while (y < pixels.height() && std::min(points.height() - 1, int(y / ratio)) < end)
            ++y;
    }
    // Each thread writes its own rows through a picture of its own over
    // the same pixels: the one picture, shared, would count its detaches
    // from several threads at once.
    uchar* const out = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    std::atomic<bool> failed = false;
    shareBands(bands, [&](int band) {
        thread_local QImage deep;
        if (deep.width() != points.width() || deep.height() != bandRows)
            deep = QImage(points.width(), bandRows, QImage::Format_RGBX64);
        if (deep.isNull()) {
            failed = true;
            return;
        }
        const int top = band * bandRows;
        const int bandHeight = std::min(bandRows, points.height() - top);
        deep.fill(base);
        {
            QPainter painter(&deep);
            painter.translate(0, -top);
            const QRectF area(0, top, points.width(), bandHeight);
            for (const BloomGlow& g : glows) {
                const QPointF centre(g.unitCentre.x() * size.width(), g.unitCentre.y() * size.height());
                const QRectF reached = area.intersected(
                    QRectF(centre - QPointF(g.radius, g.radius), QSizeF(2 * g.radius, 2 * g.radius)));
                if (!reached.isEmpty())
                    painter.fillRect(reached, fadingGlow(centre, g.radius, g.color, g.opacity));
            }
        }
        QImage rows(out, pixels.width(), pixels.height(), bytesPerLine, image.format());
        ditherRowsInto(rows, firstRow[band], firstRow[band + 1], deep, top, ratio);
    });
    if (failed)
        return QImage();
    return image;
}

} // namespace

void paintScreenBloom(QPainter& painter, const QRectF& rect)
{
    if (rect.isEmpty())
        return;
    const QColor base = Theme::color(ThemeColor::bloomBase);
    const QColor accent = Theme::color(ThemeColor::accent);
    const BloomGlow glows[2] = {
        { { 0.3, 0 }, 520, accent, 0.16 },
        { { 0.9, 0.05 }, 380, QColor(106, 60, 255), 0.07 },
    };
    // Worked out at the pixels the painter draws to.
    const QTransform& t = painter.worldTransform();
    const qreal scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    const qreal deviceRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal ratio = std::clamp(deviceRatio * scale, 1.0, 4.0);
    const QSize pixels = (rect.size() * ratio).toSize();

    // A few pictures kept, one per window or panel that shows the bloom;
    // made again when the size or the appearance changes.
    thread_local QList<BloomPicture> kept;
    auto found = std::find_if(kept.begin(), kept.end(), [&](const BloomPicture& p) {
        return p.pixels == pixels && p.ratio == ratio && p.base == base.rgba() && p.accent == accent.rgba();
    });
    if (found == kept.end()) {
        if (kept.size() >= 3)
            kept.removeFirst();
        kept.append({ pixels, ratio, base.rgba(), accent.rgba(), bloomGlows(rect.size(), ratio, base, glows) });
        found = kept.end() - 1;
    }
    const QImage& picture = found->image;

    painter.save();
    const QSizeF shown = picture.deviceIndependentSize();
    if (shown.height() < rect.height())
        painter.fillRect(
            QRectF(rect.left(), rect.top() + shown.height(), rect.width(), rect.height() - shown.height()), base);
    painter.drawImage(QRectF(rect.topLeft(), shown), picture);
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
