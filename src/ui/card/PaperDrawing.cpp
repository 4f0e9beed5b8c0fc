#include "ui/card/PaperDrawing.h"

#include "core/daymodel/Djb2.h"
#include "ui/card/SeededRandom.h"
#include "ui/card/SpeckFill.h"
#include "ui/kit/Dither.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Pictures.h"
#include "ui/kit/SharedBands.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numeric>
#include <vector>

namespace {

// Whether a drawn size is one a pattern can fill: finite, both sides above
// zero. The counts below are taken from it, so nothing else reaches the
// integer casts.
bool drawable(QSizeF size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

// A count of one per `per` square points (or points), truncated; 0 when
// the area is too large to count, which no card comes near.
qint64 countOf(double amount, double per)
{
    const double count = amount / per;
    return std::isfinite(count) && count < 1e9 ? static_cast<qint64>(count) : 0;
}

void strokeLine(QPainter& painter, QLineF line, const QColor& color, qreal opacity, qreal width, Qt::PenCapStyle cap,
    qreal on, qreal off)
{
    QPen pen(withOpacity(color, opacity), width, Qt::CustomDashLine, cap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt counts dashes in line widths.
    pen.setDashPattern({ on / width, off / width });
    pen.setDashOffset(0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.drawLine(line);
    painter.restore();
}

QLineF middleLine(const QRectF& rect, qreal down = 0)
{
    const qreal y = rect.center().y() + down;
    return { rect.left(), y, rect.right(), y };
}

struct GroundKey {
    PaperStyle style;
    qint64 seed = 0;
    QSizeF size;
    qreal scale = 1;

    bool operator==(const GroundKey&) const = default;
};

// A few grounds: the cards on one screen, in one or two scales. A card can
// be made on another thread while the window draws (the first frame's).
QList<std::pair<GroundKey, QImage>>& groundCache()
{
    static QList<std::pair<GroundKey, QImage>> cache;
    return cache;
}

std::mutex& groundCacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

qreal painterPixelsPerPoint(const QPainter& painter)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    return ratio * std::sqrt(std::abs(painter.worldTransform().determinant()));
}

GrainPattern grainPattern(qint64 seed, QSizeF size)
{
    GrainPattern grain;
    if (!drawable(size))
        return grain;
    const double w = size.width();
    const double h = size.height();
    // Unsigned, so a seed near the top of the range wraps instead of
    // overflowing.
    SeededRandom random(static_cast<quint64>(seed) + static_cast<quint64>(SeededRandom::grainSeedOffset));
    const qint64 specks = countOf(w * h, 38);
    grain.specks.reserve(specks);
    for (qint64 i = 0; i < specks; ++i) {
        const double x = random.next(0, w);
        const double y = random.next(0, h);
        const double opacity = random.nextClosed(0.025, 0.09);
        const double d = random.nextClosed(0.5, 1.2);
        grain.specks.append({ QRectF(x, y, d, d), opacity });
    }
    const qint64 fibres = countOf(h, 14);
    grain.fibres.reserve(fibres);
    for (qint64 i = 0; i < fibres; ++i) {
        const double x = random.next(0, w);
        const double y = random.next(0, h);
        const double dx = random.nextClosed(-6, 6);
        const double dy = random.nextClosed(2, 7);
        grain.fibres.append(QLineF(x, y, x + dx, y + dy));
    }
    return grain;
}

namespace {

QLinearGradient sheenGradient(qreal height)
{
    QLinearGradient sheen(QPointF(0, 0), QPointF(0, height));
    sheen.setColorAt(0, QColor(255, 255, 255, 26));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    sheen.setColorAt(1, QColor(0, 0, 0, 9));
    return sheen;
}

// The opaque ground's colours for `image`, at sixteen bits a channel: the
// sheen changes by a level only every dozen points or so, so one pixel a
// point and a column (the change runs straight down) are enough. Null for
// a see-through ground, which is painted over instead.
QImage sheenColumn(const QImage& image, const PaperStyle& style, qreal height)
{
    if (image.isNull() || !std::isfinite(height) || height <= 0 || style.ground.alpha() < 255)
        return {};
    QImage fine(QSize(1, finePictureSize(image.size(), image.devicePixelRatio()).height()), QImage::Format_RGBX64);
    if (fine.isNull())
        return {};
    fine.fill(style.ground);
    QPainter painter(&fine);
    painter.fillRect(QRectF(0, 0, 1, fine.height()), sheenGradient(height));
    return fine;
}

} // namespace

void fillPaperSheen(QImage& image, const PaperStyle& style, qreal height)
{
    if (image.isNull() || !std::isfinite(height) || height <= 0)
        return;
    const qreal ratio = image.devicePixelRatio();
    if (style.ground.alpha() < 255) {
        // A see-through ground (the share backdrop takes only the grain and
        // sheen) lays the sheen over what is already there.
        QPainter painter(&image);
        const QRectF area(QPointF(0, 0), QSizeF(image.size()) / ratio);
        painter.fillRect(area, style.ground);
        painter.fillRect(area, sheenGradient(height));
        return;
    }
    const QImage fine = sheenColumn(image, style, height);
    if (!fine.isNull())
        ditherInto(image, fine, ratio);
}

namespace {

// The grain over the ground, in the picture's own pixels: specks, then
// fibres. With `sheen` (an opaque ground's column from sheenColumn), each
// band of rows is first set in the ground's colours.
void layGrain(QImage& image, QSizeF size, const PaperStyle& style, qint64 seed, const QImage& sheen)
{
    const GrainPattern grain = grainPattern(seed, size);
    const qreal scale = image.devicePixelRatio();
    // A speck is a pixel or three across: a 16-sided polygon draws the
    // same dot as an ellipse, laid straight into the pixels with the
    // coverage the painter would give it, at a fraction of its cost per
    // shape (through the painter the grain was most of a card's first
    // drawing).
    constexpr int sides = 16;
    static const std::array<QPointF, sides> unit = [] {
        std::array<QPointF, sides> points;
        for (int i = 0; i < sides; ++i) {
            const double a = 2 * M_PI * i / sides;
            points[static_cast<size_t>(i)] = QPointF(std::cos(a), std::sin(a));
        }
        return points;
    }();
    // The specks fall all over the picture (12 MB at 3x): laid one after
    // another over a finished ground, nearly every one waited for memory.
    // The ground is made a band of rows at a time instead, its colours set
    // and then every speck that reaches it laid, in the pattern's order (so
    // each pixel still takes its specks in the same order), while the band
    // is in the processor's cache.
    constexpr int bandRows = 32;
    const int bands = (image.height() + bandRows - 1) / bandRows;
    const auto bandsOf = [&](const GrainSpeck& s) {
        // A pixel of margin for the outline's rounding.
        const double top = s.rect.top() * scale - 1;
        const double bottom = s.rect.bottom() * scale + 1;
        return std::pair { std::clamp(static_cast<int>(std::floor(top / bandRows)), 0, bands - 1),
            std::clamp(static_cast<int>(std::floor(bottom / bandRows)), 0, bands - 1) };
    };
    // The specks of band b: members[start[b]] up to members[start[b + 1]].
    std::vector<qsizetype> start(static_cast<size_t>(bands) + 1, 0);
    for (const GrainSpeck& s : grain.specks) {
        const auto [first, last] = bandsOf(s);
        for (int b = first; b <= last; ++b)
            ++start[static_cast<size_t>(b) + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<qsizetype> members(static_cast<size_t>(start.back()));
    std::vector<qsizetype> next(start.begin(), start.end() - 1);
    for (qsizetype i = 0; i < grain.specks.size(); ++i) {
        const auto [first, last] = bandsOf(grain.specks[i]);
        for (int b = first; b <= last; ++b)
            members[static_cast<size_t>(next[static_cast<size_t>(b)]++)] = i;
    }

    // The bands share no pixels: a card's first drawing has them laid on
    // several processors at once, each thread through a picture of its own
    // over the same pixels (the one picture, shared, would count its
    // detaches from several threads at once).
    uchar* const out = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    shareBands(bands, [&](int b) {
        QImage rows(out, image.width(), image.height(), bytesPerLine, image.format());
        rows.setDevicePixelRatio(scale);
        if (!sheen.isNull())
            ditherRowsInto(rows, b * bandRows, (b + 1) * bandRows, sheen, 0, scale);
        SpeckFill specks(rows);
        specks.setRows(b * bandRows, (b + 1) * bandRows);
        std::array<QPointF, sides> polygon;
        QColor speck = style.grain;
        for (qsizetype m = start[static_cast<size_t>(b)]; m < start[static_cast<size_t>(b) + 1]; ++m) {
            const GrainSpeck& s = grain.specks[members[static_cast<size_t>(m)]];
            speck.setAlphaF(s.opacity);
            const QPointF centre = s.rect.center();
            const qreal r = s.rect.width() / 2;
            for (int i = 0; i < sides; ++i)
                polygon[static_cast<size_t>(i)] = (centre + unit[static_cast<size_t>(i)] * r) * scale;
            specks.fill(polygon, speck);
        }
    });
    // The fibres are few (one per 14 points of height): the painter's
    // strokes cost little here.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(style.grain, 0.05), 0.5));
    painter.drawLines(grain.fibres);
}

} // namespace

QImage paperGroundImage(const PaperStyle& style, qint64 seed, QSizeF size, qreal scale)
{
    if (!drawable(size) || !std::isfinite(scale) || scale <= 0)
        return {};
    QList<std::pair<GroundKey, QImage>>& cache = groundCache();
    constexpr qsizetype kept = 8;
    const GroundKey key { style, seed, size, scale };
    {
        const std::lock_guard lock(groundCacheMutex());
        for (qsizetype i = 0; i < cache.size(); ++i) {
            if (cache[i].first == key) {
                if (i > 0)
                    cache.move(i, 0);
                return cache.first().second;
            }
        }
    }
    const QSize pixels(static_cast<int>(std::ceil(std::min(size.width() * scale, 32768.0))),
        static_cast<int>(std::ceil(std::min(size.height() * scale, 32768.0))));
    QImage image = transparentPicture(pixels, scale);
    if (image.isNull())
        return {};
    const QImage sheen = sheenColumn(image, style, size.height());
    if (sheen.isNull())
        fillPaperSheen(image, style, size.height());
    layGrain(image, size, style, seed, sheen);
    const std::lock_guard lock(groundCacheMutex());
    cache.prepend({ key, image });
    if (cache.size() > kept)
        cache.removeLast();
    return image;
}

void clearPaperGroundCache()
{
    const std::lock_guard lock(groundCacheMutex());
    groundCache().clear();
}

void fillRectInRows(QPainter& painter, const QRectF& rect, const QColor& color)
{
    // Under the engine's threshold (96 spans) with room for the spans a
    // row's antialiased ends and a clip may add.
    constexpr int rowsAPiece = 16;
    const QTransform t = painter.deviceTransform();
    const QRectF r = rect.normalized();
    const double top = t.m22() * r.top() + t.dy();
    const double bottom = t.m22() * r.bottom() + t.dy();
    if (t.type() > QTransform::TxScale || t.m22() <= 0 || !std::isfinite(top) || !std::isfinite(bottom)
        || bottom - top <= rowsAPiece || bottom - top > 1e6) {
        painter.fillRect(rect, color);
        return;
    }
    // Each piece is the whole fill, clipped to whole rows of pixels: the
    // engine works out the same coverage for every row and keeps the rows
    // of the piece. (Pieces of the rectangle itself would meet at edges a
    // rounding away from the rows, and blend twice there.)
    const auto yOf = [&](double row) { return (row - t.dy()) / t.m22(); };
    for (double row = std::floor(top); row < bottom; row += rowsAPiece) {
        painter.save();
        painter.setClipRect(
            QRectF(r.left() - 1, yOf(row), r.width() + 2, yOf(row + rowsAPiece) - yOf(row)), Qt::IntersectClip);
        painter.fillRect(rect, color);
        painter.restore();
    }
}

QPainterPath tornEdgePath(const QRectF& rect, qreal tooth, qreal depth, qreal radius)
{
    const qreal minX = rect.left();
    const qreal maxX = rect.right();
    const qreal minY = rect.top();
    const qreal maxY = rect.bottom();
    QPainterPath path;
    path.moveTo(minX, minY + radius);
    path.quadTo(minX, minY, minX + radius, minY);
    path.lineTo(maxX - radius, minY);
    path.quadTo(maxX, minY, maxX, minY + radius);
    path.lineTo(maxX, maxY - depth);
    const qint64 teeth = std::max<qint64>(countOf(rect.width(), tooth > 0 ? tooth : rect.width() + 1), 1);
    const qreal step = rect.width() / static_cast<qreal>(teeth);
    for (qint64 i = 0; i < teeth; ++i) {
        const qreal x0 = maxX - static_cast<qreal>(i) * step;
        path.lineTo(x0 - step / 2, maxY);
        path.lineTo(x0 - step, maxY - depth);
    }
    path.closeSubpath();
    return path;
}

void paintRule(QPainter& painter, const QRectF& rect, const QColor& color)
{
    strokeLine(painter, middleLine(rect), color, 0.7, 0.75, Qt::FlatCap, 2, 2.5);
}

void paintDoubleRule(QPainter& painter, const QRectF& rect, const QColor& color)
{
    const qreal top = rect.center().y() - doubleRuleHeight / 2;
    painter.fillRect(QRectF(rect.left(), top, rect.width(), 0.75), color);
    painter.fillRect(QRectF(rect.left(), top + 2.75, rect.width(), 0.75), color);
}

void paintPerforation(QPainter& painter, const QRectF& rect, const QColor& color)
{
    strokeLine(painter, middleLine(rect), color, 0.55, 2.2, Qt::RoundCap, 0.1, 6);
}

void paintLeader(QPainter& painter, const QRectF& rect, const QColor& color)
{
    strokeLine(painter, middleLine(rect, 3), color, 0.55, 1, Qt::RoundCap, 0.1, 3.2);
}

QList<QRectF> inkHoles(qint64 seed, QSizeF size)
{
    QList<QRectF> holes;
    if (!drawable(size))
        return holes;
    SeededRandom random(static_cast<quint64>(seed));
    const qint64 count = countOf(size.width() * size.height(), 22);
    holes.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const double d = random.nextClosed(0.4, 1.3);
        const double x = random.next(0, size.width());
        const double y = random.next(0, size.height());
        holes.append(QRectF(x, y, d, d));
    }
    return holes;
}

void eraseInkHoles(QPainter& painter, const QRectF& rect, qint64 seed)
{
    const QList<QRectF> holes = inkHoles(seed, rect.size());
    if (holes.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& hole : holes)
        painter.drawEllipse(hole.translated(rect.topLeft()));
    painter.restore();
}

QFont stampFont(qreal size)
{
    QFont font = monoDigitFont(size, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.12 * size);
    return font;
}

QSizeF stampSize(const QString& text, qreal size)
{
    const QFontMetricsF metrics(stampFont(size));
    return { metrics.horizontalAdvance(text) + 1.6 * size, metrics.height() + 0.9 * size };
}

void paintStamp(QPainter& painter, QPointF centre, const QString& text, const QColor& color, qreal angle, qreal size)
{
    const QSizeF ideal = stampSize(text, size);
    const qreal scale = painterPixelsPerPoint(painter);
    // The stamp is worn and faded as one piece, before it is turned: drawn
    // upright into a picture of its own, then placed.
    QImage layer(
        QSize(static_cast<int>(std::ceil(ideal.width() * scale)), static_cast<int>(std::ceil(ideal.height() * scale))),
        QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF frame(QPointF(0, 0), ideal);
        p.setPen(color);
        p.setFont(stampFont(size));
        p.drawText(frame, Qt::AlignCenter, text);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color, 0.8));
        p.drawRoundedRect(frame.adjusted(2.5, 2.5, -2.5, -2.5), 3, 3);
        // Centred on the frame's edge; the half outside is cut off with the
        // picture, as the mask of the worn ink cuts it.
        p.setPen(QPen(color, 1.6));
        p.drawRoundedRect(frame, 4, 4);
        eraseInkHoles(p, frame, djb2(text));
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(centre);
    painter.rotate(std::isfinite(angle) ? angle : 0);
    painter.setOpacity(painter.opacity() * 0.88);
    painter.drawImage(QPointF(-ideal.width() / 2, -ideal.height() / 2), layer);
    painter.restore();
}

QList<int> barcodeWidths(const QString& seed, qreal width)
{
    QList<int> widths;
    const qreal available = width - 4;
    if (!std::isfinite(available) || available <= 0)
        return widths;
    SeededRandom random(static_cast<quint64>(djb2(seed)));
    qreal total = 0;
    while (total < available) {
        const int w = 1 + static_cast<int>(random.below(3));
        widths.append(w);
        total += w;
    }
    return widths;
}

void paintBarcode(QPainter& painter, const QRectF& rect, const QString& seed, const QColor& color)
{
    qreal x = rect.left();
    const QList<int> widths = barcodeWidths(seed, rect.width());
    for (qsizetype i = 0; i < widths.size(); ++i) {
        if (i % 2 == 0)
            painter.fillRect(QRectF(x, rect.top(), widths[i], rect.height()), color);
        x += widths[i];
    }
}
