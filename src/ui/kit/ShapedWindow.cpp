#include "ui/kit/ShapedWindow.h"

#include "core/seams/Compositing.h"

#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

QPointer<Compositing>& source()
{
    static QPointer<Compositing> compositing;
    return compositing;
}

// Every shaped window listens to the one source through this relay, which
// outlives a source that is replaced.
class CompositingRelay : public QObject {
    Q_OBJECT
public:
    static CompositingRelay& shared()
    {
        static CompositingRelay relay;
        return relay;
    }
Q_SIGNALS:
    void changed();
};

} // namespace

ShapedWindow::ShapedWindow(QWidget* window, Outline outline)
    : QObject(window)
    , window_(window)
    , outline_(std::move(outline))
{
    window_->setAttribute(Qt::WA_TranslucentBackground);
    window_->installEventFilter(this);
    connect(&CompositingRelay::shared(), &CompositingRelay::changed, this, &ShapedWindow::follow);
    cut_ = !compositingRunning();
}

void ShapedWindow::setCompositing(Compositing* compositing)
{
    QPointer<Compositing>& current = source();
    if (current)
        QObject::disconnect(current, nullptr, &CompositingRelay::shared(), nullptr);
    current = compositing;
    if (compositing) {
        QObject::connect(
            compositing, &Compositing::runningChanged, &CompositingRelay::shared(), &CompositingRelay::changed);
    }
    Q_EMIT CompositingRelay::shared().changed();
}

bool ShapedWindow::compositingRunning()
{
    const QPointer<Compositing>& current = source();
    return !current || current->running();
}

void ShapedWindow::follow()
{
    const bool cut = !compositingRunning();
    if (cut == cut_)
        return;
    cut_ = cut;
    reshape();
    Q_EMIT cutChanged();
    window_->update();
}

void ShapedWindow::reshape()
{
    if (!cut_) {
        if (!region_.isEmpty() || !window_->mask().isEmpty())
            window_->clearMask();
        region_ = QRegion();
        return;
    }
    QRegion region = outline_ ? outline_() : QRegion();
    // An empty mask would mean no shape at all, the whole window: one pixel
    // stands in for a window that shows nothing.
    if (region.isEmpty())
        region = QRegion(0, 0, 1, 1);
    if (region == region_ && !window_->mask().isEmpty())
        return;
    region_ = region;
    window_->setMask(region_);
}

bool ShapedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        reshape();
    return QObject::eventFilter(watched, event);
}

QRegion ShapedWindow::regionOf(const QPainterPath& path, const QSize& size)
{
    if (size.isEmpty() || path.isEmpty())
        return {};
    // Scanned from the path's edges row by row: a printer frame reshapes
    // its window on every step, and a window-sized picture filled and read
    // back each time cost more than the frame's drawing.
    struct Edge {
        double top, bottom, x, slope;
        int winding;
    };
    std::vector<Edge> edges;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF a = polygon[i];
            const QPointF b = polygon[(i + 1) % polygon.size()];
            if (a.y() == b.y())
                continue;
            const bool down = b.y() > a.y();
            const QPointF top = down ? a : b;
            const QPointF bottom = down ? b : a;
            edges.push_back(
                { top.y(), bottom.y(), top.x(), (bottom.x() - top.x()) / (bottom.y() - top.y()), down ? 1 : -1 });
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
    const bool winding = path.fillRule() == Qt::WindingFill;
    const QRect bounds = path.controlPointRect().toAlignedRect() & QRect(QPoint(0, 0), size);
    QList<QRect> rects;
    QList<std::pair<int, int>> spans, previous;
    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> crossings;
    size_t next = 0;
    // Adds the previous row's spans, grown down over the rows that had the
    // same ones, as rectangles ending above `y`.
    int spansTop = bounds.top();
    const auto flush = [&](int y) {
        for (const auto& [left, right] : std::as_const(previous))
            rects.append(QRect(left, spansTop, right - left, y - spansTop));
    };
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        // A pixel is in when its centre is: the edges crossing the row's
        // centre line, half-open at the bottom so a corner counts once.
        const double centre = y + 0.5;
        while (next < edges.size() && edges[next].top <= centre)
            active.push_back(&edges[next++]);
        std::erase_if(active, [centre](const Edge* e) { return e->bottom <= centre; });
        crossings.clear();
        for (const Edge* e : active)
            crossings.emplace_back(e->x + (centre - e->top) * e->slope, e->winding);
        std::sort(crossings.begin(), crossings.end());
        spans.clear();
        int count = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            count += crossings[i].second;
            if (winding ? count == 0 : (i % 2) == 1)
                continue;
            const int left = std::max(int(std::ceil(crossings[i].first - 0.5)), 0);
            const int right = std::min(int(std::ceil(crossings[i + 1].first - 0.5)), size.width());
            if (right <= left)
                continue;
            if (!spans.isEmpty() && spans.last().second >= left)
                spans.last().second = std::max(spans.last().second, right);
            else
                spans.append({ left, right });
        }
        if (spans != previous) {
            flush(y);
            previous = spans;
            spansTop = y;
        }
    }
    flush(bounds.bottom() + 1);
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

QRegion ShapedWindow::opaqueRegionOf(const QImage& picture, int minAlpha)
{
    if (picture.isNull())
        return {};
    const QSize points = picture.deviceIndependentSize().toSize();
    QImage image
        = (points == picture.size() ? picture : picture.scaled(points, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
              .convertToFormat(QImage::Format_ARGB32);
    // The mask keeps a pixel whose alpha is at least one half: each pixel
    // is first made wholly opaque or wholly clear at the threshold asked.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qAlpha(line[x]) >= minAlpha ? 0xFF000000u : 0u;
    }
    return QRegion(QBitmap::fromImage(image.createAlphaMask()));
}

#include "ShapedWindow.moc"
