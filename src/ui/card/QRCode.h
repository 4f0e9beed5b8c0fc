#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The QR code of a text (its UTF-8 bytes, error correction level M), made
// anew on every call. The symbol comes without a quiet zone; the paper
// around it is one.

// The modules as a square picture, `modulePixels` pixels a module: the
// dark modules opaque in `color`, the light ones transparent. None when
// the text cannot be encoded (too long for any QR code).
std::optional<QImage> qrCodeImage(const QString& text, const QColor& color, int modulePixels = 12);

// The code stretched over a rectangle with hard module edges at any size;
// nothing when there is no code.
void paintQRCode(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color);
