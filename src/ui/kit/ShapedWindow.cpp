#include "ui/kit/ShapedWindow.h"

#include "core/seams/Compositing.h"

#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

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
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(path, Qt::black);
    painter.end();
    return QRegion(QBitmap::fromImage(image.createAlphaMask()));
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
