#include "ui/kit/Dither.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRgba64>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The threshold matrix as the dither documents it: every level 0..63 once.
constexpr int bayer8[8][8] = {
    { 0, 32, 8, 40, 2, 34, 10, 42 },
    { 48, 16, 56, 24, 50, 18, 58, 26 },
    { 12, 44, 4, 36, 14, 46, 6, 38 },
    { 60, 28, 52, 20, 62, 30, 54, 22 },
    { 3, 35, 11, 43, 1, 33, 9, 41 },
    { 51, 19, 59, 27, 49, 17, 57, 25 },
    { 15, 47, 7, 39, 13, 45, 5, 37 },
    { 63, 31, 55, 23, 61, 29, 53, 21 },
};

// Pixel (x, y) of the picture, worked out on its own: the fine pixel it
// lies in, each channel rounded up past the pixel's threshold.
QRgb expected(const QImage& fine, int x, int y, double ratio, int fineTop)
{
    const int fx = std::min(fine.width() - 1, int(x / ratio));
    const int fy = std::clamp(int(y / ratio) - fineTop, 0, fine.height() - 1);
    const QRgba64 c = reinterpret_cast<const QRgba64*>(fine.constScanLine(fy))[fx];
    const int t = (bayer8[y & 7][x & 7] * 257 + 128) / 64;
    const auto level = [t](int v) { return std::min(255, (v + t) / 257); };
    return qRgb(level(c.red()), level(c.green()), level(c.blue()));
}

QImage fineGradient(int width, int height)
{
    QImage fine(width, height, QImage::Format_RGBX64);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgba64*>(fine.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = QRgba64::fromRgba64(
                quint16(30000 + 97 * x + 13 * y), quint16(65535 - 211 * y), quint16(4000 + 5 * x * y % 60000), 65535);
    }
    return fine;
}

} // namespace

// Every pixel of the dithered picture, for a fine picture one column wide
// (a gradient straight down) and many, at whole and broken ratios, and for
// a band of rows laid from a band of the fine picture.
TEST(DitherTest, EveryPixelTakesItsFinePixelPastItsThreshold)
{
    struct Case {
        const char* name;
        int width, height; // of the picture
        double ratio;
        int fineWidth; // 1: one colour a row
        int firstRow, endRow, fineTop;
    };
    const Case cases[] = {
        { "one column, 1x", 37, 45, 1, 1, 0, 45, 0 },
        { "one column, 3x", 50, 61, 3, 1, 0, 61, 0 },
        { "many columns, 1x", 29, 33, 1, 29, 0, 33, 0 },
        { "many columns, 2x", 40, 26, 2, 20, 0, 26, 0 },
        { "many columns, 1.5x", 31, 22, 1.5, 21, 0, 22, 0 },
        { "a band of rows", 24, 40, 2, 12, 10, 30, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage fine = fineGradient(c.fineWidth, int(std::ceil(c.height / c.ratio)));
        QImage into(c.width, c.height, QImage::Format_RGB32);
        into.fill(Qt::magenta);
        if (c.firstRow == 0 && c.endRow == c.height && c.fineTop == 0)
            ditherInto(into, fine, c.ratio);
        else
            ditherRowsInto(into, c.firstRow, c.endRow, fine, c.fineTop, c.ratio);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const bool laid = y >= c.firstRow && y < c.endRow;
                const QRgb want = laid ? expected(fine, x, y, c.ratio, c.fineTop) : QColor(Qt::magenta).rgb();
                if (into.pixel(x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
