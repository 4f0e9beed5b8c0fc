#include "ui/card/QRCode.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

std::optional<QImage> qrCodeImage(const QString& text, const QColor& color, int modulePixels)
{
    if (modulePixels < 1)
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    // Byte mode over the exact bytes (the data may hold a NUL), so nothing
    // is reinterpreted on the way.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(
            static_cast<int>(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;
    const int width = code->width;
    const int side = width + 2 * qrQuietZone;
    QImage modules(side, side, QImage::Format_ARGB32_Premultiplied);
    if (modules.isNull())
        return std::nullopt;
    modules.fill(Qt::transparent);
    const QRgb dark = qPremultiply(color.rgba());
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            if (code->data[y * width + x] & 1)
                modules.setPixel(x + qrQuietZone, y + qrQuietZone, dark);
        }
    }
    if (modulePixels == 1)
        return modules;
    return modules.scaled(side * modulePixels, side * modulePixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void paintQRCode(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color)
{
    const std::optional<QImage> modules = qrCodeImage(text, color, 1);
    if (!modules)
        return;
    painter.save();
    // Nearest neighbour: module edges stay hard at sizes that are not a
    // multiple of the symbol's.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect, *modules);
    painter.restore();
}
