#include "ui/kit/Blur.h"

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

// One box pass along a line of `count` pixels of `Channels` bytes each,
// `stride` bytes apart in `in`, written one after another to `out`, with
// clear pixels beyond both ends.
template <int Channels> void boxLine(const uchar* in, qsizetype stride, int count, int half, uchar* out)
{
    const int width = 2 * half + 1;
    std::array<int, Channels> sums {};
    const auto add = [&](int i, int sign) {
        const uchar* p = in + i * stride;
        for (int c = 0; c < Channels; ++c)
            sums[c] += sign * p[c];
    };
    for (int i = 0; i < std::min(half, count); ++i)
        add(i, 1);
    for (int i = 0; i < count; ++i) {
        if (i + half < count)
            add(i + half, 1);
        if (i - half - 1 >= 0)
            add(i - half - 1, -1);
        for (int c = 0; c < Channels; ++c)
            out[i * Channels + c] = static_cast<uchar>((sums[c] + width / 2) / width);
    }
}

// Three box passes each way over an image of `Channels` bytes a pixel.
template <int Channels> void blurBytes(QImage& image, qreal sigma)
{
    const int w = image.width();
    const int h = image.height();
    const qsizetype line = image.bytesPerLine();
    std::vector<uchar> scratch(static_cast<size_t>(std::max(w, h)) * Channels);
    uchar* bits = image.bits();
    for (const int box : boxWidths(sigma)) {
        const int half = (box - 1) / 2;
        if (half <= 0)
            continue;
        for (int y = 0; y < h; ++y) {
            uchar* row = bits + y * line;
            boxLine<Channels>(row, Channels, w, half, scratch.data());
            std::copy_n(scratch.data(), static_cast<size_t>(w) * Channels, row);
        }
        for (int x = 0; x < w; ++x) {
            uchar* column = bits + x * Channels;
            boxLine<Channels>(column, line, h, half, scratch.data());
            for (int y = 0; y < h; ++y)
                std::copy_n(scratch.data() + y * Channels, Channels, column + y * line);
        }
    }
}

// How much smaller to blur: a Gaussian of several pixels looks the same
// worked out on a coarser grid and scaled back smoothly, at a fraction of
// the cost (the area shrinks with the square of the factor). Below about
// 3.5 pixels the coarse grid starts to show at sharp corners.
int coarseness(qreal sigmaPixels)
{
    return std::clamp(static_cast<int>(std::floor(sigmaPixels / 3.5)), 1, 8);
}

// Draws into a layer made for `bounds` plus the blur's reach, blurs it and
// lays it down. `alphaOnly` keeps one channel (a shape's coverage), which
// `colour` then fills.
void paintSoft(QPainter& painter, const QRectF& bounds, qreal radius, bool alphaOnly, const QColor& colour,
    const std::function<void(QPainter&)>& draw)
{
    if (bounds.isEmpty() || !bounds.isValid())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal reach = blurReach(radius);
    const QRectF area = bounds.adjusted(-reach, -reach, reach, reach);
    const qreal sigmaPixels = radius / 2 * dpr;
    const int coarse = coarseness(sigmaPixels);
    const qreal scale = dpr / coarse;
    const QSize pixels(
        static_cast<int>(std::ceil(area.width() * scale)), static_cast<int>(std::ceil(area.height() * scale)));
    // A blur of a whole screen is a mistake somewhere, not a picture.
    if (pixels.width() > 8192 || pixels.height() > 8192)
        return;
    QImage layer(pixels, alphaOnly ? QImage::Format_Alpha8 : QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(scale, scale);
        p.translate(-area.topLeft());
        draw(p);
    }
    if (alphaOnly) {
        blurBytes<1>(layer, sigmaPixels / coarse);
        // The coverage in the colour, premultiplied.
        QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
        const QRgb full = colour.rgba();
        for (int y = 0; y < pixels.height(); ++y) {
            const uchar* a = layer.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(tinted.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                const int alpha = qAlpha(full) * a[x] / 255;
                out[x] = qPremultiply(qRgba(qRed(full), qGreen(full), qBlue(full), alpha));
            }
        }
        layer = std::move(tinted);
    } else {
        blurImage(layer, radius * scale);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(area.topLeft(), QSizeF(pixels) / scale), layer);
    painter.restore();
}

} // namespace

void blurImage(QImage& image, qreal radius)
{
    const qreal sigma = radius / 2;
    if (!(sigma >= 0.25) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    blurBytes<4>(image, sigma);
}

qreal blurReach(qreal radius)
{
    return std::ceil(std::max(radius, qreal(0)) * 1.5) + 1;
}

void paintBlurred(QPainter& painter, const QRectF& bounds, qreal radius, const std::function<void(QPainter&)>& draw)
{
    paintSoft(painter, bounds, radius, false, QColor(), draw);
}

void paintShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius, QPointF offset)
{
    const QPainterPath moved = shape.translated(offset);
    paintSoft(painter, moved.boundingRect(), radius, true, color, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(moved);
    });
}
