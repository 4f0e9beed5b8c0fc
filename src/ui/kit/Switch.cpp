#include "ui/kit/Switch.h"

#include "ui/kit/FocusRing.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr QSize trackSize(32, 18);
constexpr qreal knobInset = 2;

QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
        static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
        static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
        static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

Switch::Switch(QWidget* parent, AnimationDriver* driver)
    : QAbstractButton(parent)
    , driver_(driver ? *driver : AnimationDriver::shared())
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    KeyboardFocus::install(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintWhileMoving(
        driver_, this, [this] { return knob_.isAnimating(); }, [this] { update(); });
}

QSize Switch::sizeHint() const
{
    return trackSize;
}

void Switch::checkStateSet()
{
    // Set from code: no animation.
    knob_.set(isChecked() ? 1 : 0);
    update();
}

void Switch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    moveKnob();
}

void Switch::moveKnob()
{
    driver_.animate(knob_, isChecked() ? 1 : 0, Animation::springy(0.3, 0.85));
    update();
}

QColor Switch::trackColor(bool on)
{
    return on ? Theme::color(ThemeColor::accent) : Theme::color(ThemeColor::ink, 0.14);
}

void Switch::paintEvent(QPaintEvent*)
{
    const QRectF track(
        QPointF((width() - trackSize.width()) / 2.0, (height() - trackSize.height()) / 2.0), QSizeF(trackSize));
    const qreal position = knob_.value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(trackColor(false), trackColor(true), std::clamp(position, 0.0, 1.0)));
    painter.drawPath(capsulePath(track));
    const qreal side = track.height() - 2 * knobInset;
    const qreal travel = track.width() - 2 * knobInset - side;
    const QRectF knob(track.left() + knobInset + travel * position, track.top() + knobInset, side, side);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(Theme::color(ThemeColor::white));
    painter.drawEllipse(knob);
    if (KeyboardFocus::shows(this)) {
        painter.setOpacity(1);
        paintFocusRing(painter, capsulePath(track));
    }
}
