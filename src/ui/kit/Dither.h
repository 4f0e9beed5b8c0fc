#pragma once

class QImage;
class QSize;

// Sets a picture worked out finer than eight bits a channel in eight,
// through an 8 x 8 ordered dither. A faint gradient over hundreds of pixels
// changes by one level of eight bits only every few dozen: rounded, those
// steps show as bands, most of all when a screen's contrast is turned up;
// dithered, every 8 x 8 block of pixels averages its exact colour.
//
// `fine`: the colours at sixteen bits a channel (Format_RGBX64 or
// Format_RGBA64, opaque), one pixel for every `ratio` pixels of `into`
// each way; `into`: an opaque picture of 32 bits a pixel, each of whose
// pixels takes the colour of the fine pixel it lies in.
void ditherInto(QImage& into, const QImage& fine, double ratio);

// The same for the rows `firstRow` up to `endRow` of `into` only, from a
// band of the fine picture whose first row is the fine picture's row
// `fineTop`: a large picture can be worked out a few rows at a time.
void ditherRowsInto(QImage& into, int firstRow, int endRow, const QImage& fine, int fineTop, double ratio);

// The fine picture for a picture of `pixels` at `ratio` pixels a point:
// one pixel a point, enough to cover it.
QSize finePictureSize(const QSize& pixels, double ratio);
