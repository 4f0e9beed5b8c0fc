#include "Interface/Widgets/Blur.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The widths of three boxes whose succession matches a Gaussian of a
// standard deviation (Kovesi's rule: two widths, both odd).
std::array<int, 3> boxWidths(qreal sigma)
{
    constexpr int n = 3;
    const qreal ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal m = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const int smaller = static_cast<int>(std::lround(m));
    std::array<int, 3> widths {};
    for (int i = 0; i < n; ++i)
        widths[i] = i < smaller ? lower : upper;
    return widths;
}

// One box pass along a line of `count` pixels `stride` words apart in `in`,
// written one after another to `out`, with clear pixels beyond both ends.
void boxLine(const QRgb* in, int stride, int count, int half, QRgb* out)
{
    const int width = 2 * half + 1;
    int sums[4] = { 0, 0, 0, 0 };
    const auto add = [&](QRgb p, int sign) {
        sums[0] += sign * qAlpha(p);
        sums[1] += sign * qRed(p);
        sums[2] += sign * qGreen(p);
        sums[3] += sign * qBlue(p);
    };
    for (int i = 0; i < std::min(half, count); ++i)
        add(in[i * stride], 1);
    for (int i = 0; i < count; ++i) {
        if (i + half < count)
            add(in[(i + half) * stride], 1);
        if (i - half - 1 >= 0)
            add(in[(i - half - 1) * stride], -1);
        const auto avg = [width](int sum) { return (sum + width / 2) / width; };
        out[i] = qRgba(avg(sums[1]), avg(sums[2]), avg(sums[3]), avg(sums[0]));
    }
}

} // namespace

void blurImage(QImage& image, qreal radius)
{
    const qreal sigma = radius / 2;
    if (!(sigma >= 0.25) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    std::vector<QRgb> scratch(std::max(w, h));
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    for (int box : boxWidths(sigma)) {
        const int half = (box - 1) / 2;
        if (half <= 0)
            continue;
        for (int y = 0; y < h; ++y) {
            QRgb* row = bits + static_cast<qsizetype>(y) * stride;
            boxLine(row, 1, w, half, scratch.data());
            std::copy_n(scratch.data(), w, row);
        }
        for (int x = 0; x < w; ++x) {
            boxLine(bits + x, stride, h, half, scratch.data());
            for (int y = 0; y < h; ++y)
                bits[static_cast<qsizetype>(y) * stride + x] = scratch[y];
        }
    }
}

qreal blurReach(qreal radius)
{
    return std::ceil(std::max(radius, qreal(0)) * 1.5) + 1;
}

void paintBlurred(QPainter& painter, const QRectF& bounds, qreal radius, const std::function<void(QPainter&)>& draw)
{
    if (bounds.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal reach = blurReach(radius);
    const QRectF area = bounds.adjusted(-reach, -reach, reach, reach);
    const QRect pixels(
        0, 0, static_cast<int>(std::ceil(area.width() * dpr)), static_cast<int>(std::ceil(area.height() * dpr)));
    // A blur of a whole screen is a mistake somewhere, not a picture.
    if (pixels.width() > 8192 || pixels.height() > 8192)
        return;
    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(dpr, dpr);
        p.translate(-area.topLeft());
        draw(p);
    }
    blurImage(layer, radius * dpr);
    layer.setDevicePixelRatio(dpr);
    painter.drawImage(area.topLeft(), layer);
}

void paintShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius, QPointF offset)
{
    const QPainterPath moved = shape.translated(offset);
    paintBlurred(painter, moved.boundingRect(), radius, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(moved);
    });
}
