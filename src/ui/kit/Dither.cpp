#include "ui/kit/Dither.h"

#include <QImage>
#include <QList>
#include <QRgba64>
#include <QtMath>

#include <algorithm>

namespace {

// An 8 x 8 ordered-dither matrix: every threshold from 0 to 63 once, spread
// so that neighbours differ as much as they can.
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

} // namespace

QSize finePictureSize(const QSize& pixels, double ratio)
{
    return { qCeil(pixels.width() / ratio), qCeil(pixels.height() / ratio) };
}

void ditherInto(QImage& into, const QImage& fine, double ratio)
{
    ditherRowsInto(into, 0, into.height(), fine, 0, ratio);
}

void ditherRowsInto(QImage& into, int firstRow, int endRow, const QImage& fine, int fineTop, double ratio)
{
    if (into.isNull() || fine.isNull() || into.depth() != 32 || ratio <= 0
        || (fine.format() != QImage::Format_RGBX64 && fine.format() != QImage::Format_RGBA64))
        return;
    firstRow = std::max(0, firstRow);
    endRow = std::min(into.height(), endRow);
    // A channel of sixteen bits is 257 times its eight-bit level: the
    // threshold, in those units, decides whether the remainder rounds up.
    int thresholds[8][8];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            thresholds[y][x] = (bayer8[y][x] * 257 + 128) / 64;
    }
    const auto pixel = [](const QRgba64& c, int t) {
        return qRgb(std::min(255, (c.red() + t) / 257), std::min(255, (c.green() + t) / 257),
            std::min(255, (c.blue() + t) / 257));
    };
    // Read once: the picture's calls are not inlined, and asked in the
    // loops they were paid for every pixel.
    const int width = into.width();
    const int fineWidth = fine.width();
    const int fineHeight = fine.height();
    uchar* const bits = into.bits();
    const qsizetype bytesPerLine = into.bytesPerLine();
    const uchar* const fineBits = fine.constBits();
    const qsizetype fineBytesPerLine = fine.bytesPerLine();
    QList<int> column(width);
    for (int x = 0; x < width; ++x)
        column[x] = std::min(fineWidth - 1, int(x / ratio));
    for (int y = firstRow; y < endRow; ++y) {
        const int fineRow = std::clamp(int(y / ratio) - fineTop, 0, fineHeight - 1);
        const auto* from = reinterpret_cast<const QRgba64*>(fineBits + fineRow * fineBytesPerLine);
        auto* line = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
        const int* row = thresholds[y & 7];
        if (fineWidth == 1) {
            // One colour across the row: its eight dithered pixels repeat.
            QRgb repeat[8];
            for (int i = 0; i < 8; ++i)
                repeat[i] = pixel(from[0], row[i]);
            for (int x = 0; x < width; ++x)
                line[x] = repeat[x & 7];
            continue;
        }
        for (int x = 0; x < width; ++x)
            line[x] = pixel(from[column[x]], row[x & 7]);
    }
}
