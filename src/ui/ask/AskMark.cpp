#include "ui/ask/AskMark.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace AskMarkShape {

qreal heightFor(qreal size)
{
    return size * gridHeight / gridWidth;
}

QPainterPath dial(const QRectF& rect)
{
    const qreal sx = rect.width() / gridWidth;
    const qreal sy = rect.height() / gridHeight;
    const auto p = [&](qreal gx, qreal gy) { return QPointF(rect.left() + gx * sx, rect.top() + gy * sy); };
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // Outer circle, clockwise on screen.
    path.moveTo(p(79, 39));
    path.cubicTo(p(79, 60.54), p(61.54, 78), p(40, 78));
    path.cubicTo(p(18.46, 78), p(1, 60.54), p(1, 39));
    path.cubicTo(p(1, 17.46), p(18.46, 0), p(40, 0));
    path.cubicTo(p(61.54, 0), p(79, 17.46), p(79, 39));
    path.closeSubpath();
    // Inner circle the other way round, so the centre stays empty.
    path.moveTo(p(71.6, 39));
    path.cubicTo(p(71.6, 21.55), p(57.45, 7.4), p(40, 7.4));
    path.cubicTo(p(22.55, 7.4), p(8.4, 21.55), p(8.4, 39));
    path.cubicTo(p(8.4, 56.45), p(22.55, 70.6), p(40, 70.6));
    path.cubicTo(p(57.45, 70.6), p(71.6, 56.45), p(71.6, 39));
    path.closeSubpath();
    // The tail, clockwise, from the ring's middle line out to the corner.
    path.moveTo(p(26.78, 71.73));
    path.quadTo(p(13.53, 73.12), p(3.23, 75.77));
    path.quadTo(p(5.88, 65.47), p(7.27, 52.22));
    path.closeSubpath();
    return path;
}

QPainterPath hand(const QRectF& rect, qreal length)
{
    const qreal sx = rect.width() / gridWidth;
    const qreal sy = rect.height() / gridHeight;
    const qreal r = 3.7 * sx;
    QPainterPath path;
    path.addRoundedRect(
        QRectF(rect.left() + 40 * sx - r, rect.top() + (39 - length) * sy - r, 7.4 * sx, length * sy + 7.4 * sx), r, r);
    return path;
}

void paint(QPainter& painter, const QRectF& rect, const QBrush& brush, qreal turns)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(dial(rect));
    painter.drawPath(hand(rect, longHand));
    const QPointF pivot = rect.center();
    QTransform turn;
    turn.translate(pivot.x(), pivot.y());
    turn.rotate(turns * 360 + restDegrees);
    turn.translate(-pivot.x(), -pivot.y());
    painter.drawPath(turn.map(hand(rect, shortHand)));
    painter.restore();
}

} // namespace AskMarkShape

AskMark::AskMark(qreal size, AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , size_(size)
    , driver_(driver)
    , brush_(Qt::black)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    repaintWhileMoving(
        driver_, this, [this] { return (thinking_ && !driver_.reduceMotion()) || settle_.isAnimating(); },
        [this] { update(); });
}

QSize AskMark::sizeHint() const
{
    return QSize(int(std::ceil(size_)), int(std::ceil(AskMarkShape::heightFor(size_))));
}

void AskMark::setBrush(const QBrush& brush)
{
    brush_ = brush;
    update();
}

qreal AskMark::turns() const
{
    if (driver_.reduceMotion())
        return 0;
    if (thinking_)
        return std::fmod((driver_.now() - spinStart_) / spinSeconds, 1.0);
    return settle_.value();
}

void AskMark::setThinking(bool thinking)
{
    if (thinking == thinking_)
        return;
    const qreal now = turns();
    thinking_ = thinking;
    if (driver_.reduceMotion()) {
        update();
        return;
    }
    if (thinking) {
        spinStart_ = driver_.now() - now * spinSeconds;
    } else {
        // Spring back to rest by the shorter way round.
        settle_.set(now > 0.5 ? now - 1 : now);
        driver_.animate(settle_, 0, Animation::springy(0.5, 0.8));
    }
    update();
}

void AskMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box(0, 0, size_, AskMarkShape::heightFor(size_));
    QBrush brush = brush_;
    // A gradient given for a unit box stretches over the mark.
    if (brush.gradient() && brush.gradient()->coordinateMode() == QGradient::ObjectMode)
        brush = QBrush(*brush.gradient());
    AskMarkShape::paint(painter, box, brush, turns());
}
