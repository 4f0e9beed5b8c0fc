#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The QR code of a text (its UTF-8 bytes, error correction level M), made
// anew on every call, with a quiet zone of one clear module on every side,
// so a reader finds the finder patterns' outer edges even where the code
// lies close to other ink.
inline constexpr int qrQuietZone = 1;

// The modules and the quiet zone as a square picture, `modulePixels` pixels
// a module: the dark modules opaque in `color`, the light ones and the
// quiet zone transparent. None when the text cannot be encoded (too long
// for any QR code).
std::optional<QImage> qrCodeImage(const QString& text, const QColor& color, int modulePixels = 12);

// The code, quiet zone included, stretched over a rectangle with hard
// module edges at any size; nothing when there is no code.
void paintQRCode(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color);
