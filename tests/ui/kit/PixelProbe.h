#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

// The colour of one pixel of a rendered image, with its alpha undone from
// the premultiplied form views are drawn in.
QColor pixelAt(const QImage& image, int x, int y);
// The pixel under a point of a drawing.
QColor pixelAt(const QImage& image, QPointF at);
