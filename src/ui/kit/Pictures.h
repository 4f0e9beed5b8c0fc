#pragma once

#include <QImage>
#include <QSize>

// A transparent premultiplied picture of `pixels` at `ratio` pixels per
// point, null when it cannot be had. Its memory comes zeroed (from the
// allocator, or a large buffer a dropped picture of the same size left)
// instead of being filled: at three pixels per point a card is 12 MB, and
// filling it cost a pass over all of it and a hand-off to the image
// library's worker threads on every fresh drawing.
QImage transparentPicture(QSize pixels, qreal ratio);
