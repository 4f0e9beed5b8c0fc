#include "ui/kit/Blur.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

namespace {

QImage square(int side, int block)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const int at = (side - block) / 2;
    QPainter p(&image);
    p.fillRect(at, at, block, block, QColor(255, 0, 0));
    return image;
}

double alphaSum(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

} // namespace

// Wide and tall images, small and large radii: the blur keeps what it
// spreads, spreads it about as far as the radius says, and stays inside
// the image it was given.
TEST(Blur, SpreadsAsFarAsTheRadiusAndKeepsTheInk)
{
    for (const qreal radius : { 2.0, 8.0, 16.0 }) {
        SCOPED_TRACE(radius);
        const QImage sharp = square(160, 40);
        QImage soft = sharp;
        blurImage(soft, radius);
        ASSERT_EQ(soft.size(), sharp.size());
        EXPECT_NEAR(alphaSum(soft) / alphaSum(sharp), 1.0, 0.01);
        // The middle keeps its colour; the edge softens to about half.
        EXPECT_EQ(qRed(soft.pixel(80, 80)), qAlpha(soft.pixel(80, 80)));
        EXPECT_NEAR((qAlpha(soft.pixel(59, 80)) + qAlpha(soft.pixel(60, 80))) / 2.0, 128, 12);
        // A radius beyond the edge is within reach, two radii clear of it not.
        EXPECT_GT(qAlpha(soft.pixel(60 - static_cast<int>(radius / 2), 80)), 0);
        EXPECT_EQ(qAlpha(soft.pixel(60 - static_cast<int>(blurReach(radius)), 80)), 0);
    }
    // Nothing to do for no radius.
    QImage same = square(40, 10);
    blurImage(same, 0);
    EXPECT_EQ(same, square(40, 10));
    // An image narrower than the box, either way round.
    for (const QSize size : { QSize(3, 50), QSize(50, 3) }) {
        QImage thin(size, QImage::Format_ARGB32_Premultiplied);
        thin.fill(QColor(0, 0, 255));
        blurImage(thin, 12);
        EXPECT_GT(qAlpha(thin.pixel(1, 1)), 0);
    }
}

// A shadow is worked out on a coarser grid when its blur is wide; it must
// still look like the full blur of the shape, at either pixel ratio.
TEST(Blur, AShadowMatchesTheFullBlurOfItsShape)
{
    for (const qreal ratio : { 1.0, 2.0 }) {
        for (const qreal radius : { 2.0, 16.0 }) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << " radius " << radius);
            const QSize size(200, 160);
            QImage shadow(size * ratio, QImage::Format_ARGB32_Premultiplied);
            shadow.setDevicePixelRatio(ratio);
            shadow.fill(Qt::transparent);
            QPainterPath shape;
            shape.addRect(QRectF(50, 40, 100, 60));
            {
                QPainter p(&shadow);
                paintShadow(p, shape, QColor(0, 0, 0), radius, QPointF(0, 8));
            }
            QImage full(size * ratio, QImage::Format_ARGB32_Premultiplied);
            full.fill(Qt::transparent);
            {
                QPainter p(&full);
                p.scale(ratio, ratio);
                p.fillPath(shape.translated(0, 8), QColor(0, 0, 0));
            }
            blurImage(full, radius * ratio);
            int worst = 0;
            for (int y = 0; y < full.height(); ++y)
                for (int x = 0; x < full.width(); ++x)
                    worst = std::max(worst, std::abs(qAlpha(shadow.pixel(x, y)) - qAlpha(full.pixel(x, y))));
            EXPECT_LE(worst, 4);
            // Offset: darker below the shape than above it.
            EXPECT_GT(qAlpha(shadow.pixel(QPoint(100, 104) * ratio)), qAlpha(shadow.pixel(QPoint(100, 44) * ratio)));
        }
    }
}
