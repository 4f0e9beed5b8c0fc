#include "PixelProbe.h"

QColor pixelAt(const QImage& image, int x, int y)
{
    return QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
}

QColor pixelAt(const QImage& image, QPointF at)
{
    const QPoint p = at.toPoint();
    return pixelAt(image, p.x(), p.y());
}
