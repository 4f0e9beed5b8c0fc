#include "ui/screens/LiveDot.h"

#include "ui/kit/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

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

LiveDot::LiveDot(AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , driver_(driver)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    frames_.setInterval(frameMs);
    frames_.setTimerType(Qt::CoarseTimer);
    connect(&frames_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&driver_, &AnimationDriver::reduceMotionChanged, this, &LiveDot::followMotion);
}

void LiveDot::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    update();
}

LiveDotLook LiveDot::look() const
{
    double pulse = 0;
    if (pulsing_) {
        // Round after round, each from the small ring, never back.
        const double elapsed = std::max(0.0, driver_.now() - pulseStart_);
        pulse = curveValue(Curve::easeOut, std::fmod(elapsed, pulseSeconds) / pulseSeconds);
    }
    return liveDotLook(active_, driver_.reduceMotion(), pulse);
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
    frames_.stop();
}

void LiveDot::followMotion()
{
    if (pulsing_ && !driver_.reduceMotion() && isVisible())
        frames_.start();
    else
        frames_.stop();
    update();
}

void LiveDot::paintEvent(QPaintEvent*)
{
    const LiveDotLook l = look();
    QPainter painter(this);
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
