#include "ui/card/PaperDrawing.h"
#include "ui/card/SeededRandom.h"

#include "ui/kit/PixelProbe.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The state that steps to `out`: each xorshift step undone, last first.
quint64 stateBefore(quint64 out)
{
    const auto undoLeft = [](quint64 y, int s) {
        quint64 x = y;
        for (int i = 0; i < 64 / s + 1; ++i)
            x = y ^ (x << s);
        return x;
    };
    const auto undoRight = [](quint64 y, int s) {
        quint64 x = y;
        for (int i = 0; i < 64 / s + 1; ++i)
            x = y ^ (x >> s);
        return x;
    };
    return undoLeft(undoRight(undoLeft(out, 17), 7), 13);
}

} // namespace

TEST(SeededRandomTest, StepsAreMarsaglias64BitXorshift)
{
    SeededRandom one(1);
    EXPECT_EQ(one.step(), 1082269761u);
    EXPECT_EQ(stateBefore(1082269761u), 1u);

    SeededRandom zero(0);
    SeededRandom golden(SeededRandom::zeroSeedState);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(zero.step(), golden.step());
}

TEST(SeededRandomTest, HalfOpenDrawNeverReturnsItsUpperBound)
{
    // So far from zero that most products round up to b.
    const double a = 1e16;
    const double b = a + 2;
    SeededRandom random(99);
    for (int i = 0; i < 1000; ++i) {
        const double v = random.next(a, b);
        EXPECT_GE(v, a);
        EXPECT_LT(v, b);
    }
}

TEST(SeededRandomTest, ClosedDrawReturnsItsUpperBoundExactlyOnTheTopDraw)
{
    // A step of all ones gives 2^53 in the draw below 2^53 + 1.
    SeededRandom top(stateBefore(~quint64(0)));
    EXPECT_EQ(top.nextClosed(0.025, 0.09), 0.09);
    SeededRandom bottom(stateBefore(1));
    EXPECT_EQ(bottom.nextClosed(0.5, 1.2), 0.5);
}

TEST(SeededRandomTest, EmptyAndNonFiniteRangesReturnAtOnce)
{
    SeededRandom random(5);
    const quint64 before = random.state();
    EXPECT_EQ(random.next(3, 3), 3);
    EXPECT_EQ(random.next(4, 3), 4);
    EXPECT_EQ(random.next(0, inf), 0);
    EXPECT_TRUE(std::isnan(random.next(notANumber, 1)));
    EXPECT_EQ(random.state(), before);
    EXPECT_EQ(random.below(0), 0u);
}

TEST(BarcodeTest, WidthsFromTheHashOfTheSeed)
{
    EXPECT_EQ(barcodeWidths(QStringLiteral("abc"), 20), (QList<int> { 1, 1, 1, 2, 2, 3, 1, 1, 3, 2 }));
    for (double blank : { 4.0, 0.0, -3.0, notANumber, inf })
        EXPECT_TRUE(barcodeWidths(QStringLiteral("abc"), blank).isEmpty()) << blank;

    // Whatever the seed, the widths cover the width less 4 and overshoot
    // by less than a bar.
    for (const char* seed : { "QL-20250307-0042", "QL-opening-0000", "" }) {
        const QList<int> widths = barcodeWidths(QString::fromLatin1(seed), 230);
        int sum = 0;
        for (int w : widths) {
            EXPECT_GE(w, 1);
            EXPECT_LE(w, 3);
            sum += w;
        }
        EXPECT_GE(sum, 226);
        EXPECT_LT(sum, 229);
        EXPECT_EQ(widths, barcodeWidths(QString::fromLatin1(seed), 230));
    }
}

TEST(BarcodeTest, BarsStartAtTheLeftEdgeAndAlternateWithGaps)
{
    QImage image(20, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintBarcode(painter, QRectF(0, 0, 20, 4), QStringLiteral("abc"), Qt::black);
    }
    // Bars of width 1 at 0, 1 at 2, 2 at 5, 1 at 10 and 3 at 12.
    QString columns;
    for (int x = 0; x < 20; ++x)
        columns += pixelAt(image, x, 2).alpha() == 255 ? QLatin1Char('#') : QLatin1Char('.');
    EXPECT_EQ(columns, QStringLiteral("#.#..##...#.###....."));
}

TEST(GrainTest, SameSeedAndSizeDrawTheSameGrain)
{
    const GrainPattern a = grainPattern(42, QSizeF(360, 200));
    const GrainPattern b = grainPattern(42, QSizeF(360, 200));
    ASSERT_EQ(a.specks.size(), 360 * 200 / 38);
    ASSERT_EQ(a.fibres.size(), 200 / 14);
    for (qsizetype i = 0; i < a.specks.size(); ++i) {
        EXPECT_EQ(a.specks[i].rect, b.specks[i].rect);
        EXPECT_EQ(a.specks[i].opacity, b.specks[i].opacity);
    }
    EXPECT_EQ(a.fibres, b.fibres);
    EXPECT_NE(a.specks.first().rect, grainPattern(43, QSizeF(360, 200)).specks.first().rect);

    for (const GrainSpeck& speck : a.specks) {
        EXPECT_TRUE(QRectF(0, 0, 360, 200).contains(speck.rect.topLeft()));
        EXPECT_GE(speck.opacity, 0.025);
        EXPECT_LE(speck.opacity, 0.09);
        EXPECT_GE(speck.rect.width(), 0.5);
        EXPECT_LE(speck.rect.width(), 1.2);
    }
    for (const QLineF& fibre : a.fibres) {
        EXPECT_GE(fibre.dy(), 2);
        EXPECT_LE(std::abs(fibre.dx()), 6);
    }
}

TEST(GrainTest, SeedIsOffsetAndWrapsIntoTheZeroSeedState)
{
    // A card numbered 0 seeds its grain with 7919; a ground seeded -7919
    // starts where a zero seed does.
    const QSizeF size(40, 40);
    SeededRandom fromOffset(7919);
    EXPECT_EQ(grainPattern(0, size).specks.first().rect.x(), fromOffset.next(0, 40));
    const qint64 zeroStateSeed = static_cast<qint64>(SeededRandom::zeroSeedState - 7919);
    EXPECT_EQ(grainPattern(-7919, size).specks.first().rect, grainPattern(zeroStateSeed, size).specks.first().rect);
}

TEST(GrainTest, DegenerateSizesDrawNoGrain)
{
    struct Case {
        QSizeF size;
        qsizetype specks;
        qsizetype fibres;
    };
    const Case cases[] = {
        { QSizeF(37.9, 1), 0, 0 }, // under one speck's area
        { QSizeF(38, 1), 1, 0 },
        { QSizeF(100, 13.9), 36, 0 }, // under one fibre's height
        { QSizeF(0, 300), 0, 0 }, // no width: the fibres would draw from an empty range
        { QSizeF(-5, 300), 0, 0 },
        { QSizeF(notANumber, 300), 0, 0 },
        { QSizeF(300, inf), 0, 0 },
        { QSizeF(inf, inf), 0, 0 },
    };
    for (const Case& c : cases) {
        const GrainPattern grain = grainPattern(1, c.size);
        EXPECT_EQ(grain.specks.size(), c.specks) << c.size.width() << " x " << c.size.height();
        EXPECT_EQ(grain.fibres.size(), c.fibres) << c.size.width() << " x " << c.size.height();
    }
    EXPECT_TRUE(paperGroundImage(PaperStyle::of(Paper::classic), 1, QSizeF(notANumber, 10), 1).isNull());
}

// The sheen changes by a level of eight bits only every dozen points: set
// with a dither, every 8 x 8 block of the ground averages the exact colour
// of its place, where plain rounding would be up to half a level off in
// wide bands. The exact colour: the paper, white at 26/255 over it at the
// top fading to nothing halfway down, then black to 9/255 at the bottom.
TEST(PaperSheen, IsDitheredNotBanded)
{
    const QSizeF size(360, 830);
    for (Paper paper : { Paper::classic, Paper::carbon }) {
        const QColor ground = PaperStyle::of(paper).ground;
        for (qreal scale : { 1.0, 2.0 }) {
            SCOPED_TRACE(
                std::string(paper == Paper::carbon ? "carbon" : "classic") + " at " + std::to_string(int(scale)));
            QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::transparent);
            fillPaperSheen(image, PaperStyle::of(paper), size.height());
            const auto exact = [&](int y, int channel) {
                const double g = (channel == 0 ? ground.red() : channel == 1 ? ground.green() : ground.blue());
                const double t = (y + 0.5) / scale / size.height();
                return t < 0.5 ? g + (255 - g) * 26.0 / 255 * (1 - 2 * t) : g * (1 - 9.0 / 255 * (2 * t - 1));
            };
            double worst = 0;
            for (int by = 0; by + 8 <= image.height(); by += 8) {
                for (int bx = 0; bx + 8 <= image.width(); bx += 8) {
                    for (int channel = 0; channel < 3; ++channel) {
                        double shown = 0, wanted = 0;
                        for (int y = by; y < by + 8; ++y) {
                            for (int x = bx; x < bx + 8; ++x) {
                                const QRgb c = image.pixel(x, y);
                                shown += channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c);
                                wanted += exact(y, channel);
                            }
                        }
                        worst = std::max(worst, std::abs(shown - wanted) / 64);
                    }
                }
            }
            EXPECT_LT(worst, 0.1) << "levels off in the worst 8 x 8 block";
            // Opaque everywhere, every pixel within a level of its colour.
            for (const QPoint at : { QPoint(0, 0), QPoint(image.width() / 2, image.height() / 3),
                     QPoint(image.width() - 1, image.height() - 1) }) {
                const QRgb c = image.pixel(at);
                EXPECT_EQ(qAlpha(c), 255);
                EXPECT_LE(std::abs(qRed(c) - exact(at.y(), 0)), 1.0);
                EXPECT_LE(std::abs(qBlue(c) - exact(at.y(), 2)), 1.0);
            }
        }
    }
}

TEST(InkMaskTest, HolesAreSeededAndNeedTwentyTwoSquarePoints)
{
    EXPECT_TRUE(inkHoles(7, QSizeF(21, 1)).isEmpty());
    EXPECT_TRUE(inkHoles(7, QSizeF(notANumber, 30)).isEmpty());
    const QList<QRectF> holes = inkHoles(7, QSizeF(44, 10));
    ASSERT_EQ(holes.size(), 20);
    EXPECT_EQ(holes, inkHoles(7, QSizeF(44, 10)));
    EXPECT_NE(holes, inkHoles(8, QSizeF(44, 10)));
    for (const QRectF& hole : holes) {
        EXPECT_GE(hole.width(), 0.4);
        EXPECT_LE(hole.width(), 1.3);
    }

    // Erasing them takes tiny dots out of a filled mark; a mark under 22
    // square points stays whole.
    QImage image(44, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        eraseInkHoles(painter, QRectF(0, 0, 44, 10), 7);
        eraseInkHoles(painter, QRectF(0, 0, 4, 4), 7);
    }
    int worn = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 44; ++x)
            worn += pixelAt(image, x, y).alpha() < 255;
    }
    EXPECT_GT(worn, 0);
    EXPECT_LT(worn, 44 * 10 / 4);
}

TEST(TornEdgeTest, TeethAlongTheBottomAndRoundedTopCorners)
{
    const auto bottomPoints = [](const QPainterPath& path, qreal bottom) {
        int n = 0;
        for (int i = 0; i < path.elementCount(); ++i)
            n += path.elementAt(i).y == bottom;
        return n;
    };
    const QPainterPath card = tornEdgePath(QRectF(0, 0, 360, 800), 9, 5, 2);
    EXPECT_EQ(bottomPoints(card, 800), 40);
    EXPECT_FALSE(card.contains(QPointF(0.2, 0.2)));
    EXPECT_TRUE(card.contains(QPointF(180, 795)));
    EXPECT_FALSE(card.contains(QPointF(1, 799))); // between two teeth

    // Narrower than a tooth: one tooth as wide as the rectangle, its point
    // in the middle.
    const QPainterPath narrow = tornEdgePath(QRectF(0, 0, 6, 20), 9, 5, 0);
    EXPECT_EQ(bottomPoints(narrow, 20), 1);
    EXPECT_TRUE(narrow.contains(QPointF(3, 19.5)));
    // Radius 0: square corners.
    EXPECT_TRUE(narrow.contains(QPointF(0.1, 0.1)));
    // A tooth that is no size at all still makes one.
    EXPECT_EQ(bottomPoints(tornEdgePath(QRectF(0, 0, 50, 20), 0, 5, 2), 20), 1);
    EXPECT_EQ(bottomPoints(tornEdgePath(QRectF(0, 0, 50, 20), notANumber, 5, 2), 20), 1);
}

// A fill cut into bands of whole pixel rows leaves exactly the pixels of
// the one fill: rectangles with fractional edges, at whole and broken
// scales, moved by a fraction of a point, with and without a rounded clip
// (the day strip's), over a see-through and an opaque ground.
TEST(FillRectInRowsTest, SamePixelsAsOneFill)
{
    const QRectF rects[] = { QRectF(3.3, 2.7, 40.2, 18), QRectF(0.1, 0.45, 7.7, 61.3), QRectF(20, 5, 0.6, 40.9),
        QRectF(11.5, 9.25, 30, 4) };
    for (qreal scale : { 1.0, 1.5, 2.0, 3.0 }) {
        for (bool clipped : { false, true }) {
            for (const QColor ground : { QColor(Qt::transparent), QColor(247, 244, 236) }) {
                SCOPED_TRACE(
                    std::to_string(scale) + (clipped ? " clipped" : "") + " on " + ground.name().toStdString());
                QImage one(QSize(80, 80) * scale, QImage::Format_ARGB32_Premultiplied);
                one.setDevicePixelRatio(scale);
                one.fill(ground);
                QImage cut = one.copy();
                for (QImage* image : { &one, &cut }) {
                    QPainter painter(image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.translate(0.35, 1.6);
                    if (clipped) {
                        QPainterPath clip;
                        clip.addRoundedRect(QRectF(2, 1, 60, 62), 2, 2);
                        painter.setClipPath(clip);
                    }
                    const QColor ink = withOpacity(QColor(29, 28, 26), 0.58);
                    for (const QRectF& rect : rects) {
                        if (image == &one)
                            painter.fillRect(rect, ink);
                        else
                            fillRectInRows(painter, rect, ink);
                    }
                }
                EXPECT_TRUE(one == cut);
            }
        }
    }
}
