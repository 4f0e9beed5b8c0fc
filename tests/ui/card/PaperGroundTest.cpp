// The paper ground's grain is laid straight into the picture's pixels; these
// check it against the painter's antialiased fill of the same specks, the
// way the ground was drawn before, pixel by pixel and on average.

#include "ui/card/PaperDrawing.h"
#include "ui/card/SpeckFill.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int sides = 16;

std::array<QPointF, sides> speckPolygon(QPointF centre, qreal r)
{
    std::array<QPointF, sides> polygon;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * M_PI * i / sides;
        polygon[static_cast<size_t>(i)] = centre + QPointF(std::cos(a), std::sin(a)) * r;
    }
    return polygon;
}

// A mistake the comparison must see: specks moved by a part of a pixel, or
// drawn fainter.
struct Fault {
    qreal shiftPixels = 0;
    qreal opacity = 1;
};

// The ground as the painter drew it: the sheen, then each speck a 16-sided
// polygon filled through the painter, then the fibres.
QImage paintedGround(const PaperStyle& style, qint64 seed, QSizeF size, qreal scale, Fault fault = {})
{
    QImage image(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    fillPaperSheen(image, style, size.height());
    const GrainPattern grain = grainPattern(seed, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF shift(fault.shiftPixels / scale, fault.shiftPixels / scale);
    QColor speck = style.grain;
    for (const GrainSpeck& s : grain.specks) {
        speck.setAlphaF(s.opacity * fault.opacity);
        painter.setBrush(speck);
        const auto polygon = speckPolygon(s.rect.center() + shift, s.rect.width() / 2);
        painter.drawPolygon(polygon.data(), sides);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(style.grain, 0.05), 0.5));
    painter.drawLines(grain.fibres);
    return image;
}

struct Difference {
    int worst = 0; // levels, in the worst channel of the worst pixel
    double meanOff = 0; // levels, the largest gap between two channels' means
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size()) {
        d.worst = 256;
        return d;
    }
    std::array<double, 4> sums {};
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const std::array<int, 4> delta { qRed(pa[x]) - qRed(pb[x]), qGreen(pa[x]) - qGreen(pb[x]),
                qBlue(pa[x]) - qBlue(pb[x]), qAlpha(pa[x]) - qAlpha(pb[x]) };
            for (size_t c = 0; c < 4; ++c) {
                d.worst = std::max(d.worst, std::abs(delta[c]));
                sums[c] += delta[c];
            }
        }
    }
    for (double sum : sums)
        d.meanOff = std::max(d.meanOff, std::abs(sum) / (double(a.width()) * a.height()));
    return d;
}

struct GroundCase {
    const char* name;
    PaperStyle style;
};

std::vector<GroundCase> grounds()
{
    // The grain does not follow the desktop's appearance: each paper has
    // its own. The share backdrops take the grain alone over their own
    // colours, on a see-through ground.
    PaperStyle seeThrough;
    seeThrough.ground = seeThrough.ink = seeThrough.faded = seeThrough.stamp = seeThrough.overtime
        = QColor(Qt::transparent);
    seeThrough.grain = QColor(Qt::white);
    return { { "classic", PaperStyle::of(Paper::classic) }, { "carbon", PaperStyle::of(Paper::carbon) },
        { "see-through", seeThrough } };
}

// Within a level anywhere, and on average the same to a thousandth of a
// level (the whole grain moves the average by about a seventh of one).
constexpr int worstAllowed = 1;
constexpr double meanAllowed = 0.001;

} // namespace

TEST(PaperGroundTest, GrainLooksAsThePainterDrewIt)
{
    const QSizeF size(360, 420);
    const qint64 seed = 20250307;
    for (const GroundCase& ground : grounds()) {
        for (qreal scale : { 1.0, 3.0 }) {
            SCOPED_TRACE(std::string(ground.name) + " at " + std::to_string(int(scale)));
            clearPaperGroundCache();
            const QImage laid = paperGroundImage(ground.style, seed, size, scale);
            const QImage painted = paintedGround(ground.style, seed, size, scale);
            ASSERT_FALSE(laid.isNull());
            EXPECT_EQ(laid.devicePixelRatio(), scale);
            const Difference d = compare(laid, painted);
            EXPECT_LE(d.worst, worstAllowed);
            EXPECT_LE(d.meanOff, meanAllowed);

            // The bounds are tight enough to see specks half a pixel out of
            // place or a fifth fainter.
            for (const Fault fault : { Fault { 0.5, 1 }, Fault { 0, 0.8 } }) {
                const Difference off = compare(laid, paintedGround(ground.style, seed, size, scale, fault));
                EXPECT_TRUE(off.worst > worstAllowed || off.meanOff > meanAllowed)
                    << "moved " << fault.shiftPixels << " px, opacity x " << fault.opacity << ": worst " << off.worst
                    << ", mean " << off.meanOff;
            }
        }
    }
}

// Dots of every size and opacity, over and past every edge of the picture,
// overlapping, on opaque and on see-through pictures: the direct fill agrees
// with the painter's within a level and on average.
TEST(SpeckFillTest, FillsAsThePainterFills)
{
    for (const QColor background : { QColor(247, 244, 236), QColor(21, 21, 23), QColor(Qt::transparent) }) {
        SCOPED_TRACE(background.name(QColor::HexArgb).toStdString());
        QImage painted(120, 90, QImage::Format_ARGB32_Premultiplied);
        painted.fill(background);
        QImage laid = painted.copy();
        QPainter painter(&painted);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        SpeckFill fill(laid);
        ASSERT_TRUE(fill.usable());
        quint32 state = 7;
        const auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) / double(1 << 24);
        };
        for (int i = 0; i < 3000; ++i) {
            const QPointF centre(-6 + next() * 132, -6 + next() * 102);
            const qreal r = i % 25 == 0 ? 2 + next() * 10 : 0.15 + next() * 2;
            QColor color = i % 2 ? QColor(90, 74, 42) : QColor(Qt::white);
            color.setAlphaF(i % 9 == 0 ? 1.0 : 0.02 + next() * 0.5);
            const auto polygon = speckPolygon(centre, r);
            painter.setBrush(color);
            painter.drawPolygon(polygon.data(), sides);
            fill.fill(polygon, color);
        }
        painter.end();
        const Difference d = compare(laid, painted);
        EXPECT_LE(d.worst, 2);
        EXPECT_LE(d.meanOff, 0.02);
    }
}

TEST(SpeckFillTest, LeavesPicturesItCannotFillAlone)
{
    QImage rgb(8, 8, QImage::Format_RGB32);
    rgb.fill(Qt::white);
    SpeckFill onRgb(rgb);
    EXPECT_FALSE(onRgb.usable());
    onRgb.fill(speckPolygon(QPointF(4, 4), 3), Qt::black);
    EXPECT_EQ(rgb.pixel(4, 4), qRgb(255, 255, 255));

    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    SpeckFill fill(image);
    const qreal nan = std::nan("");
    fill.fill(speckPolygon(QPointF(nan, 4), 3), Qt::black);
    fill.fill(speckPolygon(QPointF(40, 40), 3), Qt::black); // wholly outside
    fill.fill(std::array<QPointF, 2> { QPointF(0, 0), QPointF(8, 8) }, Qt::black); // no area
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(image.pixel(x, y), 0u) << x << ", " << y;
    }
}
