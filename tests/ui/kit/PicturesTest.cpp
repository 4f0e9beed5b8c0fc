#include "ui/kit/Pictures.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

bool allTransparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != 0)
                return false;
        }
    }
    return true;
}

} // namespace

// Large pictures reuse the memory of dropped ones: a new picture never shows
// what was painted on the one before, whatever its size.
TEST(TransparentPicture, StartsClearEvenOnTheMemoryOfAPaintedOne)
{
    for (const QSize size : { QSize(16, 16), QSize(1080, 2800), QSize(1080, 2800), QSize(600, 600) }) {
        QImage painted = transparentPicture(size, 3);
        ASSERT_FALSE(painted.isNull());
        EXPECT_EQ(painted.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(painted.devicePixelRatio(), 3);
        EXPECT_TRUE(allTransparent(painted)) << size.width() << "x" << size.height();
        QPainter(&painted).fillRect(QRect(QPoint(0, 0), size / 3), Qt::red);
    }
    const QImage reused = transparentPicture(QSize(1080, 2800), 2);
    EXPECT_TRUE(allTransparent(reused));
    EXPECT_EQ(reused.devicePixelRatio(), 2);
    EXPECT_TRUE(transparentPicture(QSize(0, 10), 1).isNull());
    EXPECT_TRUE(transparentPicture(QSize(100000, 100000), 1).isNull()) << "more than a picture may hold";
}
