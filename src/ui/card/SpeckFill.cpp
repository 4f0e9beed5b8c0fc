#include "ui/card/SpeckFill.h"

#include <QImage>
#include <QRgba64>

#include <algorithm>
#include <cmath>

namespace {

// x * a / 255 on each byte of a pixel, rounded as the raster engine rounds
// its blends.
quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// The engine takes outlines to 1/64 of a pixel.
double onOutlineGrid(double v)
{
    return qRound64(v * 64) / 64.0;
}

// Whole pixels below and above, without a call into the maths library for
// each of the thousands of specks; for values well inside an int.
int floorOf(double v)
{
    const int i = static_cast<int>(v);
    return i - (v < i ? 1 : 0);
}

int ceilOf(double v)
{
    const int i = static_cast<int>(v);
    return i + (v > i ? 1 : 0);
}

// Far enough out that no dot a few pixels across reaches a picture, near
// enough for the pixel counts above.
constexpr double reach = 1 << 24;

// A covered area (square pixels, signed by the outline's direction) as the
// engine's coverage: counted in units of 1/131072 of a pixel, then cut down
// to 1/256 (toward minus infinity, so which way the outline runs moves the
// rounding), at most 255.
int coverageOf(double area)
{
    const qint64 units = qRound64(area * 131072);
    const qint64 coverage = units >= 0 ? units >> 9 : -((-units + 511) >> 9);
    return static_cast<int>(std::min<qint64>(255, coverage < 0 ? -coverage : coverage));
}

} // namespace

SpeckFill::SpeckFill(QImage& image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.isNull())
        return;
    bits_ = image.bits();
    bytesPerLine_ = image.bytesPerLine();
    width_ = image.width();
    height_ = image.height();
    endRow_ = height_;
}

void SpeckFill::setRows(int first, int end)
{
    firstRow_ = std::clamp(first, 0, height_);
    endRow_ = std::clamp(end, firstRow_, height_);
}

void SpeckFill::fill(std::span<const QPointF> polygon, const QColor& color)
{
    if (!bits_ || polygon.size() < 3)
        return;
    points_.resize(polygon.size());
    double minX = reach;
    double maxX = -reach;
    double minY = reach;
    double maxY = -reach;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const QPointF& p = polygon[i];
        // Written so that NaN fails too.
        if (!(std::abs(p.x()) < reach && std::abs(p.y()) < reach))
            return;
        const QPointF on(onOutlineGrid(p.x()), onOutlineGrid(p.y()));
        points_[i] = on;
        minX = std::min(minX, on.x());
        maxX = std::max(maxX, on.x());
        minY = std::min(minY, on.y());
        maxY = std::max(maxY, on.y());
    }
    if (maxX <= 0 || maxY <= firstRow_ || minX >= width_ || minY >= endRow_)
        return;
    // Only the rows drawn are kept; columns from its left edge, and
    // one beyond its right edge that gathers what the edges out there add
    // to the rows' running cover.
    left_ = std::max(0, floorOf(minX));
    top_ = std::max(firstRow_, floorOf(minY));
    const int right = std::min(width_ + 1, ceilOf(maxX) + 1);
    const int bottom = std::min(endRow_, ceilOf(maxY));
    columns_ = right - left_;
    rows_ = bottom - top_;
    if (columns_ <= 0 || rows_ <= 0)
        return;
    cells_.assign(2 * size_t(columns_) * size_t(rows_), 0);

    const size_t n = points_.size();
    for (size_t i = 0; i < n; ++i) {
        const QPointF& a = points_[i];
        const QPointF& b = points_[i + 1 < n ? i + 1 : 0];
        addEdge(a.x(), a.y(), b.x(), b.y());
    }

    // The colour as the engine fills with it: sixteen bits a channel,
    // premultiplied, then eight.
    const quint32 solid = qPremultiply(color.rgba64()).toArgb32();
    for (int r = 0; r < rows_; ++r) {
        auto* line = reinterpret_cast<quint32*>(bits_ + (top_ + r) * bytesPerLine_);
        const double* cell = cells_.data() + 2 * size_t(r) * size_t(columns_);
        // A cell is covered by its own edges' share and by the whole height
        // of every edge to its right in the row. The engine counts the
        // area from the other side, so its sign is the opposite.
        double running = 0;
        for (int c = columns_ - 1; c >= 0; --c) {
            const int x = left_ + c;
            if (x < width_) {
                const int coverage = coverageOf(-(cell[2 * c + 1] + running));
                if (coverage > 0) {
                    const quint32 ink = coverage == 255 ? solid : byteMul(solid, quint32(coverage));
                    line[x] = ink + byteMul(line[x], 255 - (ink >> 24));
                }
            }
            running += cell[2 * c];
        }
    }
}

void SpeckFill::addEdge(double x0, double y0, double x1, double y1)
{
    if (y0 == y1)
        return;
    // Most edges of a dot lie within one pixel.
    const int row = floorOf(y0);
    const int column = floorOf(x0);
    if (row == floorOf(y1) && column == floorOf(x1)) {
        if (row >= top_ && row < top_ + rows_)
            addCell(row, column, x0, y0, x1, y1);
        return;
    }
    const double top = std::min(y0, y1);
    const double bottom = std::max(y0, y1);
    const double slope = (x1 - x0) / (y1 - y0);
    const auto xAt = [&](double y) { return y == y0 ? x0 : y == y1 ? x1 : x0 + (y - y0) * slope; };
    const int first = std::max(top_, floorOf(top));
    const int last = std::min(top_ + rows_, ceilOf(bottom));
    for (int r = first; r < last; ++r) {
        const double ya = std::max(top, double(r));
        const double yb = std::min(bottom, double(r + 1));
        if (ya >= yb)
            continue;
        // Each piece keeps the edge's direction.
        if (y0 < y1)
            addPiece(r, xAt(ya), ya, xAt(yb), yb);
        else
            addPiece(r, xAt(yb), yb, xAt(ya), ya);
    }
}

void SpeckFill::addPiece(int row, double xa, double ya, double xb, double yb)
{
    const double lo = std::min(xa, xb);
    const double hi = std::max(xa, xb);
    const int first = floorOf(lo);
    const int last = std::max(first + 1, ceilOf(hi));
    if (last - first == 1) {
        addCell(row, first, xa, ya, xb, yb);
        return;
    }
    const double slope = (yb - ya) / (xb - xa);
    const auto yAt = [&](double x) { return x == xa ? ya : x == xb ? yb : ya + (x - xa) * slope; };
    for (int column = first; column < last; ++column) {
        const double a = std::max(lo, double(column));
        const double b = std::min(hi, double(column + 1));
        if (a >= b)
            continue;
        if (xa < xb)
            addCell(row, column, a, yAt(a), b, yAt(b));
        else
            addCell(row, column, b, yAt(b), a, yAt(a));
    }
}

inline void SpeckFill::addCell(int row, int column, double xa, double ya, double xb, double yb)
{
    // Left of the picture nothing is drawn and nothing is carried rightward.
    if (column < left_)
        return;
    const double dy = yb - ya;
    double* cell
        = cells_.data() + 2 * (size_t(row - top_) * size_t(columns_) + size_t(std::min(column, width_) - left_));
    // How far the piece runs down, and the part of the cell between its
    // left side and the piece (nothing is drawn past the right edge).
    cell[0] += dy;
    if (column < width_)
        cell[1] += dy * ((xa - column) + (xb - column)) / 2;
}
