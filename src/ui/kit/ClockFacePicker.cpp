#include "ui/kit/ClockFacePicker.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

constexpr int side = 150;

QPointF onFace(QPointF centre, double radius, double degrees)
{
    const double r = qDegreesToRadians(degrees);
    return centre + QPointF(std::sin(r) * radius, -std::cos(r) * radius);
}

} // namespace

ClockFacePicker::ClockFacePicker(int minutes, QWidget* parent)
    : QWidget(parent)
    , minutes_(ClockFace::normalized(minutes))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Print time"));
}

void ClockFacePicker::setMinutes(int minutes)
{
    const int m = ClockFace::normalized(minutes);
    if (m == minutes_)
        return;
    minutes_ = m;
    update();
}

QSize ClockFacePicker::sizeHint() const
{
    return { side, side };
}

QPointF ClockFacePicker::centre() const
{
    return QRectF(rect()).center();
}

double ClockFacePicker::radius() const
{
    return std::max(0.0, std::min(width(), height()) / 2.0 - 2);
}

QRectF ClockFacePicker::halfLabelRect() const
{
    const double r = radius();
    const QPointF c = centre() + QPointF(0, r * 0.42);
    return { c.x() - 18, c.y() - 9, 36, 18 };
}

void ClockFacePicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = centre();
    const double r = radius();
    if (r <= 0)
        return;

    painter.setPen(QPen(Theme::color(ThemeColor::hairline), 1));
    painter.setBrush(Theme::color(ThemeColor::track));
    painter.drawEllipse(c, r, r);

    // Minute ticks on the rim, longer at the hours.
    for (int i = 0; i < 60; ++i) {
        const bool hour = i % 5 == 0;
        painter.setPen(QPen(Theme::color(hour ? ThemeColor::muted : ThemeColor::faint), hour ? 1.5 : 1));
        painter.drawLine(onFace(c, r - 2, i * 6.0), onFace(c, r - (hour ? 8 : 5), i * 6.0));
    }

    painter.setFont(monoDigitFont(11));
    painter.setPen(Theme::color(ThemeColor::ink));
    for (int h = 1; h <= 12; ++h) {
        const QPointF at = onFace(c, r * 0.74, h * 30.0);
        painter.drawText(QRectF(at.x() - 12, at.y() - 8, 24, 16), Qt::AlignCenter, QString::number(h));
    }

    // The half of the day, a small capsule that switches it.
    const QRectF half = halfLabelRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(ThemeColor::accentSoft));
    painter.drawRoundedRect(half, half.height() / 2, half.height() / 2);
    painter.setPen(Theme::color(ThemeColor::accentText));
    painter.setFont(systemFont(10, QFont::DemiBold));
    painter.drawText(half, Qt::AlignCenter, minutes_ >= 720 ? QStringLiteral("PM") : QStringLiteral("AM"));

    const auto hand = [&](ClockFace::Hand which, double length, double width, const QColor& colour) {
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c, onFace(c, length, ClockFace::handAngle(minutes_, which)));
    };
    hand(ClockFace::Hand::hour, r * 0.46, held_ == ClockFace::Hand::hour ? 4 : 3.5, Theme::color(ThemeColor::ink));
    hand(
        ClockFace::Hand::minute, r * 0.8, held_ == ClockFace::Hand::minute ? 2.5 : 2, Theme::color(ThemeColor::accent));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(ThemeColor::accent));
    painter.drawEllipse(c, 3.5, 3.5);

    if (hasFocus()) {
        painter.setPen(QPen(Theme::color(ThemeColor::accent, 0.5), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, r + 0.5, r + 0.5);
    }
}

void ClockFacePicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    if (halfLabelRect().contains(at)) {
        pick(ClockFace::toggleHalf(minutes_));
        return;
    }
    held_ = ClockFace::handAt(at, centre(), radius());
    pick(ClockFace::dragTo(minutes_, *held_, ClockFace::angleOf(at, centre())));
}

void ClockFacePicker::mouseMoveEvent(QMouseEvent* event)
{
    if (!held_)
        return QWidget::mouseMoveEvent(event);
    pick(ClockFace::dragTo(minutes_, *held_, ClockFace::angleOf(event->position(), centre())));
}

void ClockFacePicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (!held_)
        return QWidget::mouseReleaseEvent(event);
    held_.reset();
    update();
}

void ClockFacePicker::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        return pick(ClockFace::normalized(minutes_ + 1));
    case Qt::Key_Down:
    case Qt::Key_Left:
        return pick(ClockFace::normalized(minutes_ - 1));
    case Qt::Key_PageUp:
        return pick(ClockFace::normalized(minutes_ + 60));
    case Qt::Key_PageDown:
        return pick(ClockFace::normalized(minutes_ - 60));
    default:
        QWidget::keyPressEvent(event);
    }
}

void ClockFacePicker::pick(int minutes)
{
    update();
    if (minutes == minutes_)
        return;
    minutes_ = minutes;
    Q_EMIT minutesPicked(minutes);
}
