#pragma once

#include <QImage>
#include <QSize>

#include <functional>

// A transparent premultiplied picture of `pixels` at `ratio` pixels per
// point, null when it cannot be had. Its memory comes zeroed (from the
// allocator, or a large buffer a dropped picture of the same size left)
// instead of being filled: at three pixels per point a card is 12 MB, and
// filling it cost a pass over all of it and a hand-off to the image
// library's worker threads on every fresh drawing.
QImage transparentPicture(QSize pixels, qreal ratio);

class QPainter;
class QRectF;

// Runs `draw` once for each band of `area` (in the painter's coordinates)
// at most 64 device rows tall, clipped to it. The raster engine hands every
// drawing call taller than 96 rows to its worker threads and waits for
// them; for the small pictures an animation draws many times a second,
// waking them costs more than the drawing. `draw` should only place
// pictures and shapes: anything it makes is made once per band.
void paintInBands(QPainter& painter, const QRectF& area, const std::function<void()>& draw);
