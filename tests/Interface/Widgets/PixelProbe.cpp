#include "PixelProbe.h"

#include <cmath>

QColor pixelAt(const QImage& image, int x, int y)
{
    return QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
}

QColor pixelAt(const QImage& image, QPointF at)
{
    const int x = static_cast<int>(std::floor(at.x()));
    const int y = static_cast<int>(std::floor(at.y()));
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return Qt::transparent;
    return pixelAt(image, x, y);
}
