#pragma once

#include <QColor>
#include <QPointF>

#include <span>
#include <vector>

class QImage;

// Fills small convex polygons (dots a few pixels across) straight into a
// picture's pixels, source over, as the raster engine's antialiased fill
// would: each pixel takes the area of it the polygon covers, to 1/256, and
// the engine's own rounding of colour and blend. Through a painter each
// shape pays for a path, a rasterizer and a span function, which made
// thousands of grain specks most of a card's first drawing; here a speck
// is a few hundred additions and multiplications on a small grid of cells.
//
// `image`: Format_ARGB32_Premultiplied, as the paper ground is made; the
// points are in its pixels (points times its device pixel ratio), in the
// order the painter would get them; a polygon with a point more than 2^24
// pixels out is left out. One thread fills through one SpeckFill; several
// may fill one picture at once, each its own rows through its own.
class SpeckFill {
public:
    explicit SpeckFill(QImage& image);

    // Whether the picture is one this can fill (else fill does nothing).
    bool usable() const { return bits_ != nullptr; }

    void fill(std::span<const QPointF> polygon, const QColor& color);

    // Draws only in the rows from `first` up to `end` (at first all): a
    // large picture can be filled a band at a time, each band taking every
    // polygon that reaches it, in order, while it stays in the processor's
    // cache. Each pixel still takes its polygons in the same order.
    void setRows(int first, int end);

private:
    void addEdge(double x0, double y0, double x1, double y1);
    void addPiece(int row, double xa, double ya, double xb, double yb);
    void addCell(int row, int column, double xa, double ya, double xb, double yb);

    uchar* bits_ = nullptr;
    qsizetype bytesPerLine_ = 0;
    int width_ = 0;
    int height_ = 0;
    int firstRow_ = 0;
    int endRow_ = 0;
    // The cells under the polygon's bounds, row by row: for each, how far
    // its edges run down and the area they add (in square pixels), kept
    // between polygons so no speck allocates.
    int left_ = 0;
    int top_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<QPointF> points_; // on the engine's grid of 1/64 pixel
    std::vector<double> cells_;
};
