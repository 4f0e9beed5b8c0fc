#include "ui/screens/LiveDot.h"

#include "ui/kit/Theme.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

LiveDotLook liveDotLook(bool active, bool reduceMotion, double pulse)
{
    LiveDotLook look;
    look.dotColor = active ? ThemeColor::accentText : ThemeColor::faint;
    look.ring = active && !reduceMotion;
    const double p = std::clamp(pulse, 0.0, 1.0);
    look.ringScale = 0.4 + 0.6 * p;
    look.ringOpacity = 1 - p;
    return look;
}

namespace {

// One clock for every ring that runs: the footer's dot and a screen's are
// drawn in the same picture, not in one each (a picture costs its window a
// round trip to the display whatever it holds).
class RingFrames : public QObject {
public:
    static RingFrames& shared()
    {
        static RingFrames frames;
        return frames;
    }

    void join(LiveDot* dot)
    {
        if (dots_.contains(dot))
            return;
        dots_.append(dot);
        timer_.start();
    }
    void leave(LiveDot* dot)
    {
        dots_.removeAll(dot);
        if (dots_.isEmpty())
            timer_.stop();
    }

private:
    RingFrames()
    {
        timer_.setInterval(LiveDot::frameMs);
        timer_.setTimerType(Qt::CoarseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (LiveDot* dot : std::as_const(dots_))
                dot->frame();
        });
    }

    QTimer timer_;
    QList<LiveDot*> dots_;
};

} // namespace

LiveDot::LiveDot(AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , driver_(driver)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&driver_, &AnimationDriver::reduceMotionChanged, this, &LiveDot::followMotion);
}

LiveDot::~LiveDot()
{
    RingFrames::shared().leave(this);
}

void LiveDot::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    update();
}

double LiveDot::pulse() const
{
    if (!pulsing_)
        return 0;
    // Round after round, each from the small ring, never back.
    const double elapsed = std::max(0.0, driver_.now() - pulseStart_);
    return curveValue(Curve::easeOut, std::fmod(elapsed, pulseSeconds) / pulseSeconds);
}

LiveDotLook LiveDot::look() const
{
    return liveDotLook(active_, driver_.reduceMotion(), pulse());
}

void LiveDot::frame()
{
    // The ring slows as it fades: late in a round a frame would change its
    // pixels by less than a level, so it waits until the ring has moved on
    // that far, or has started the next round.
    const double now = pulse();
    if (std::abs(now - drawnPulse_) >= pulseStep || now < drawnPulse_)
        update();
}

void LiveDot::showEvent(QShowEvent*)
{
    pulsing_ = active_;
    pulseStart_ = driver_.now();
    followMotion();
}

void LiveDot::hideEvent(QHideEvent*)
{
    // Nothing to draw while hidden: the pulse starts again when shown.
    pulsing_ = false;
    RingFrames::shared().leave(this);
    dropBackdrop();
    if (watching_) {
        qApp->removeEventFilter(this);
        watching_ = false;
    }
}

void LiveDot::followMotion()
{
    const bool running = pulsing_ && !driver_.reduceMotion() && isVisible();
    if (running)
        RingFrames::shared().join(this);
    else
        RingFrames::shared().leave(this);
    // Only a running ring repaints often enough to stand alone for.
    if (running != watching_) {
        if (running)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
        watching_ = running;
    }
    if (!running)
        dropBackdrop();
    update();
}

void LiveDot::dropBackdrop()
{
    if (backdrop_.isNull())
        return;
    backdrop_ = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

bool LiveDot::beneath(const QWidget* other) const
{
    if (other == this || other->window() != window())
        return false;
    // The chain of widgets from the window down to the dot; the first
    // widget of the other's chain found in it is where the two meet.
    QList<const QWidget*> ours;
    for (const QWidget* w = this; w; w = w->isWindow() ? nullptr : w->parentWidget())
        ours.prepend(w);
    const QWidget* branch = nullptr;
    for (const QWidget* w = other; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const qsizetype at = ours.indexOf(w);
        if (at < 0) {
            branch = w;
            continue;
        }
        if (!branch)
            return true; // an ancestor of the dot
        // Siblings paint in the order of their parent's children.
        const QObjectList& children = w->children();
        return children.indexOf(branch) < children.indexOf(ours.value(at + 1));
    }
    return false;
}

bool LiveDot::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Paint && type != QEvent::Move && type != QEvent::Resize) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (type != QEvent::Paint) {
        // The dot moves in its window: what lies under it is another place.
        if (widget == this || (widget->isAncestorOf(this) && !widget->isWindow()))
            dropBackdrop();
        return false;
    }
    if (!beneath(widget))
        return false;
    const QPoint offset = widget->mapTo(window(), QPoint());
    const QRect square(mapTo(window(), QPoint()), size());
    const QRegion painted = static_cast<QPaintEvent*>(event)->region().translated(offset);
    if ((QRegion(square) - painted).isEmpty())
        paintedBeneath_ = true;
    // A view beneath paints around the dot (it stands over what that view
    // painted before): what lies under the dot may have changed too.
    else if (!backdrop_.isNull() && painted.boundingRect().intersects(square))
        dropBackdrop();
    return false;
}

void LiveDot::paintEvent(QPaintEvent* event)
{
    drawnPulse_ = pulse();
    const LiveDotLook l = look();
    QPainter painter(this);
    const bool fresh = std::exchange(paintedBeneath_, false);
    if (!backdrop_.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), backdrop_);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (watching_ && fresh && (QRegion(rect()) - event->region()).isEmpty()) {
        // The views beneath have just painted under the whole dot: their
        // pixels are kept, and from now on the frames repaint the dot alone.
        auto* device = dynamic_cast<QImage*>(painter.paintEngine()->paintDevice());
        const QTransform toDevice = painter.deviceTransform();
        if (device && toDevice.type() <= QTransform::TxScale) {
            const QRect pixels = toDevice.mapRect(QRectF(rect())).toAlignedRect();
            if (device->rect().contains(pixels)) {
                backdrop_ = device->copy(pixels);
                backdrop_.setDevicePixelRatio(toDevice.m11());
                setAttribute(Qt::WA_OpaquePaintEvent, true);
            }
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    if (l.ring && l.ringOpacity > 0) {
        painter.setBrush(Theme::color(ThemeColor::accentText, 0.25 * l.ringOpacity));
        const qreal r = side / 2 * l.ringScale;
        painter.drawEllipse(centre, r, r);
    }
    painter.setBrush(Theme::color(l.dotColor));
    painter.drawEllipse(centre, dotSide / 2, dotSide / 2);
}
