#include "ui/kit/Surfaces.h"
#include "PixelProbe.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

namespace {

QImage canvas(int w, int h, QColor ground = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    return image;
}

int brightness(const QColor& c)
{
    return c.red() + c.green() + c.blue();
}

class PaperPanelPixels : public ::testing::TestWithParam<Appearance> { };

} // namespace

TEST_P(PaperPanelPixels, FillSheenBorderAndCorners)
{
    const Appearance appearance = GetParam();
    ScopedAppearance scoped(appearance);
    const QColor surface = Theme::color(ThemeColor::surface);
    const QColor hairline = Theme::color(ThemeColor::hairline);
    const bool dark = appearance == Appearance::dark;

    for (qreal radius : { 0.0, 20.0 }) {
        SCOPED_TRACE(radius);
        QImage image = canvas(220, 140);
        {
            QPainter p(&image);
            paintPaperPanel(p, QRectF(10, 10, 200, 120), radius);
        }
        // Below the 60-point sheen: the plain surface.
        EXPECT_EQ(pixelAt(image, 110, 100).rgba(), surface.rgba());
        // Along the top the sheen lightens the fill a little.
        const QColor top = pixelAt(image, 110, 12);
        EXPECT_GE(brightness(top), brightness(surface));
        if (dark) {
            EXPECT_GT(brightness(top), brightness(surface) + 15);
        }
        EXPECT_LE(brightness(top), brightness(surface) + 40);
        // The half-point border lies on the panel's own edge pixels, mixed
        // with the fill, towards the hairline colour.
        const QColor edge = pixelAt(image, 10, 90);
        EXPECT_EQ(edge.alpha(), 255);
        if (dark)
            EXPECT_GT(brightness(edge), brightness(surface));
        else
            EXPECT_LT(brightness(edge), brightness(surface));
        EXPECT_GE(brightness(edge), std::min(brightness(surface), brightness(hairline)));
        EXPECT_LE(brightness(edge), std::max(brightness(surface), brightness(hairline)));
        // Nothing outside the panel.
        EXPECT_EQ(pixelAt(image, 9, 60).alpha(), 0);
        EXPECT_EQ(pixelAt(image, 110, 131).alpha(), 0);
        // Square corners at radius 0, cut corners otherwise; in the corner
        // nothing lies outside the panel's shape and the border shows all
        // along the curve.
        EXPECT_EQ(pixelAt(image, 10, 10).alpha() > 0, radius == 0);
        const QPainterPath shape = continuousRoundedRect(QRectF(10, 10, 200, 120), radius);
        int curve = 0;
        for (int y = 10; y < 45; ++y)
            for (int x = 10; x < 45; ++x) {
                const bool touches = shape.intersects(QRectF(x, y, 1, 1));
                if (!touches)
                    EXPECT_EQ(pixelAt(image, x, y).alpha(), 0) << x << "," << y;
                else if (!shape.contains(QRectF(x, y, 1, 1)))
                    curve += pixelAt(image, x, y).alpha() > 0 && pixelAt(image, x, y).rgb() != surface.rgb();
            }
        if (radius > 0) {
            EXPECT_GT(curve, 20);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, PaperPanelPixels, ::testing::Values(Appearance::light, Appearance::dark),
    [](const auto& info) { return info.param == Appearance::dark ? "dark" : "light"; });

TEST(Surfaces, ContinuousCornersEaseIntoTheEdges)
{
    const QRectF rect(0, 0, 1000, 600);
    const qreal r = 150;
    const QPainterPath continuous = continuousRoundedRect(rect, r);
    QPainterPath circular;
    circular.addRoundedRect(rect, r, r);
    // Near the edge, inside a radius of the corner, the continuous corner is
    // still curving away while the circular one is almost flat; at the
    // diagonal it cuts a little deeper.
    for (const QPointF& p : { QPointF(0.86 * r, 0.016 * r), QPointF(0.298 * r, 0.298 * r) }) {
        EXPECT_TRUE(circular.contains(p));
        EXPECT_FALSE(continuous.contains(p));
    }
    // Past about 1.53 radii both are on the straight edge.
    EXPECT_TRUE(continuous.contains(QPointF(1.55 * r, 0.5)));
    for (const QPointF& p : { QPointF(500, 300), QPointF(999.5, 300), QPointF(500, 599.5) })
        EXPECT_TRUE(continuous.contains(p));
    EXPECT_EQ(continuous.boundingRect(), rect);
    // A radius too big for a continuous corner still makes a shape inside
    // the rectangle (down to a capsule), never a larger one.
    const QRectF small(0, 0, 200, 100);
    for (qreal big : { 40.0, 50.0, 500.0 }) {
        const QPainterPath shape = continuousRoundedRect(small, big);
        EXPECT_TRUE(small.contains(shape.boundingRect())) << big;
        EXPECT_TRUE(shape.contains(QPointF(100, 50))) << big;
        EXPECT_FALSE(shape.contains(QPointF(1, 1))) << big;
    }
    EXPECT_TRUE(continuousRoundedRect(small, 0).contains(QPointF(0.2, 0.2)));
}

TEST(Surfaces, BloomGlowsFromTheTopOnTheBase)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        ScopedAppearance scoped(appearance);
        QImage image = canvas(1200, 800);
        {
            QPainter p(&image);
            paintScreenBloom(p, image.rect());
        }
        const QColor base = Theme::color(ThemeColor::bloomBase);
        // Far from both glows: the base, whatever the window's size.
        EXPECT_EQ(pixelAt(image, 1199, 799).rgba(), base.rgba());
        EXPECT_EQ(pixelAt(image, 10, 700).rgba(), base.rgba());
        // Under the accent glow at the upper left: tinted blue.
        const QColor glow = pixelAt(image, 360, 2);
        EXPECT_GT(glow.blue(), glow.red() + 10);
        EXPECT_NE(glow.rgba(), base.rgba());
        // The violet one at the upper right is fainter.
        const QColor violet = pixelAt(image, 1080, 40);
        EXPECT_NE(violet.rgba(), base.rgba());
        EXPECT_LT(std::abs(brightness(violet) - brightness(base)), std::abs(brightness(glow) - brightness(base)));
    }
}

// The glows change by a level of eight bits only every few dozen pixels:
// set with a dither, every small block of the picture averages the exact
// colour of its place, where plain rounding would be up to half a level off
// in wide rings.
// The bands the picture is worked out in (on several threads) meet without
// a gap or a seam at every pixel ratio: each device row belongs to one band.
TEST(Surfaces, BloomGlowsAreDitheredNotBanded)
{
    for (const double ratio : { 1.0, 1.5, 2.0 }) {
        for (Appearance appearance : { Appearance::light, Appearance::dark }) {
            SCOPED_TRACE(QStringLiteral("%1 at %2")
                             .arg(appearance == Appearance::light ? "light" : "dark")
                             .arg(ratio)
                             .toStdString());
            ScopedAppearance scoped(appearance);
            const QSize size(1200, 800);
            QImage image = canvas(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
            image.setDevicePixelRatio(ratio);
            {
                QPainter p(&image);
                paintScreenBloom(p, QRectF(QPointF(0, 0), QSizeF(size)));
            }
            const QColor base = Theme::color(ThemeColor::bloomBase);
            const QColor accent = Theme::color(ThemeColor::accent);
            const QColor violet(106, 60, 255);
            // The colour at a point: the base, then each glow's linear fade
            // from its centre to clear at its radius, laid over it.
            const auto exact = [&](double x, double y, int channel) {
                const auto of = [channel](const QColor& c) {
                    return channel == 0 ? c.redF() : channel == 1 ? c.greenF() : c.blueF();
                };
                double v = of(base);
                const struct {
                    double cx, cy, radius, opacity;
                    QColor color;
                } glows[] = { { 0.3 * size.width(), 0, 520, 0.16, accent },
                    { 0.9 * size.width(), 0.05 * size.height(), 380, 0.07, violet } };
                for (const auto& g : glows) {
                    const double d = std::hypot(x - g.cx, y - g.cy);
                    if (d < g.radius)
                        v += (of(g.color) - v) * g.opacity * (1 - d / g.radius);
                }
                return v * 255;
            };
            // A device pixel takes the colour of the point it lies in.
            const auto wantedAt = [&](int x, int y, int channel) {
                return exact(std::floor(x / ratio) + 0.5, std::floor(y / ratio) + 0.5, channel);
            };
            double worst = 0;
            for (int by = 0; by + 8 <= int(560 * ratio); by += 8) {
                for (int bx = 0; bx + 8 <= image.width(); bx += 8) {
                    for (int channel = 0; channel < 3; ++channel) {
                        double shown = 0, wanted = 0;
                        for (int y = by; y < by + 8; ++y) {
                            for (int x = bx; x < bx + 8; ++x) {
                                const QColor c = pixelAt(image, x, y);
                                shown += channel == 0 ? c.red() : channel == 1 ? c.green() : c.blue();
                                wanted += wantedAt(x, y, channel);
                            }
                        }
                        worst = std::max(worst, std::abs(shown - wanted) / 64);
                    }
                }
            }
            EXPECT_LT(worst, 0.1) << "levels off in the worst 8 x 8 block";
            // Every pixel is within a level of its exact colour.
            for (const QPoint at : { QPoint(360, 0), QPoint(500, 200), QPoint(1080, 40), QPoint(700, 500) }) {
                const QPoint device = (QPointF(at) * ratio).toPoint();
                const QColor c = pixelAt(image, device.x(), device.y());
                EXPECT_LE(std::abs(c.red() - wantedAt(device.x(), device.y(), 0)), 1.0);
                EXPECT_LE(std::abs(c.blue() - wantedAt(device.x(), device.y(), 2)), 1.0);
            }
        }
    }
}

TEST(Surfaces, GlassRimOnlyBrightensAndFadesDownwards)
{
    QImage black = canvas(100, 100, Qt::black);
    QImage white = canvas(100, 100, Qt::white);
    for (QImage* image : { &black, &white }) {
        QPainter p(image);
        paintGlassRim(p, QRectF(0, 0, 100, 100), 18);
    }
    EXPECT_GT(brightness(pixelAt(black, 50, 0)), 3 * 255 * 0.35);
    EXPECT_LT(brightness(pixelAt(black, 50, 99)), 3 * 255 * 0.06);
    EXPECT_GT(brightness(pixelAt(black, 50, 99)), 0);
    EXPECT_EQ(pixelAt(black, 50, 50).rgba(), QColor(Qt::black).rgba());
    for (int y : { 0, 50, 99 })
        EXPECT_EQ(pixelAt(white, 50, y).rgba(), QColor(Qt::white).rgba());
}

TEST(Surfaces, GlassIsTranslucentInItsShape)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        ScopedAppearance scoped(appearance);
        QImage image = canvas(100, 60);
        {
            QPainter p(&image);
            paintGlassBackground(p, capsulePath(QRectF(0, 0, 100, 60)));
        }
        const QColor middle = pixelAt(image, 50, 30);
        EXPECT_GT(middle.alpha(), 80);
        EXPECT_LT(middle.alpha(), 255);
        EXPECT_EQ(pixelAt(image, 1, 1).alpha(), 0); // outside the capsule's end
        EXPECT_EQ(brightness(middle) > 3 * 128, appearance == Appearance::light);
    }
}

TEST(SurfaceWidgets, PaperPanelPadsItsContent)
{
    PaperPanel panel(20, 10);
    auto* content = new QWidget;
    panel.contentLayout()->addWidget(content);
    panel.resize(300, 200);
    panel.contentLayout()->activate();
    EXPECT_EQ(content->geometry(), QRect(10, 10, 280, 180));
    EXPECT_EQ(paperPanelContent(QRectF(0, 0, 300, 200), 10), QRectF(10, 10, 280, 180));
    EXPECT_EQ(paperPanelSize(QSizeF(280, 180), 10), QSizeF(300, 200));
}

TEST(SurfaceWidgets, BloomKeepsItsPictureUntilTheAppearanceOrSizeChanges)
{
    ScreenBloom bloom;
    const auto same = [&bloom](QSize size) {
        QImage widget = canvas(size.width(), size.height());
        bloom.render(&widget);
        QImage direct = canvas(size.width(), size.height());
        QPainter p(&direct);
        paintScreenBloom(p, QRectF(QPointF(0, 0), QSizeF(size)));
        p.end();
        return widget == direct;
    };
    bloom.resize(400, 300);
    for (Appearance appearance : { Appearance::light, Appearance::dark, Appearance::light }) {
        ScopedAppearance scoped(appearance);
        EXPECT_TRUE(same(QSize(400, 300)));
    }
    bloom.resize(500, 320);
    EXPECT_TRUE(same(QSize(500, 320)));
}

TEST(SurfaceWidgets, TheRimLetsClicksThroughToTheContent)
{
    GlassPanel panel(20);
    auto* button = new QPushButton(QStringLiteral("Send"), &panel);
    panel.resize(200, 80);
    button->setGeometry(0, 0, 200, 80);
    // Under the rim's stroke, along the top edge: the button, not the rim.
    EXPECT_EQ(panel.childAt(100, 0), button);
    EXPECT_EQ(panel.childAt(100, 40), button);

    QImage image = canvas(200, 80, Qt::black);
    panel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The rim is drawn over the content: the top edge is brightened.
    EXPECT_GT(brightness(pixelAt(image, 100, 0)), brightness(pixelAt(image, 100, 40)));
}
