#include "ui/kit/Popover.h"

#include "ui/kit/Blur.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

Popover::Popover(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , content_(content)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin + arrowHeight, margin, margin);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content_);
    arrowX_ = sizeHint().width() / 2.0;
}

void Popover::openBelow(QWidget* anchor, const QRect& rect)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    adjustSize();
    const QPoint tip = anchor->mapToGlobal(QPoint(rect.center().x(), rect.bottom() + 1));
    QPoint at(tip.x() - width() / 2, tip.y() - margin + 2);
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(
            std::clamp(at.x(), area.left() - margin, std::max(area.left() - margin, area.right() + margin - width())));
    }
    arrowX_ = tip.x() - at.x();
    // A popup takes every key while it is open: the window's shortcuts
    // (its menus' commands) come along so they work from inside it too.
    addActions(anchor->window()->actions());
    move(at);
    show();
    content_->setFocus();
}

void Popover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT closed();
}

void Popover::paintEvent(QPaintEvent*)
{
    const QRectF panel = QRectF(rect()).adjusted(margin, margin + arrowHeight, -margin, -margin);
    const qreal x
        = std::clamp<qreal>(arrowX_, panel.left() + radius + arrowHeight, panel.right() - radius - arrowHeight);
    QPainterPath arrow;
    arrow.moveTo(x - arrowHeight, panel.top() + 0.5);
    arrow.lineTo(x, panel.top() - arrowHeight);
    arrow.lineTo(x + arrowHeight, panel.top() + 0.5);
    arrow.closeSubpath();
    const QPainterPath shape = continuousRoundedRect(panel, radius).united(arrow);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintShadow(p, shape, QColor(0, 0, 0, Theme::appearance() == Appearance::dark ? 110 : 45), 14, QPointF(0, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(ThemeColor::surface));
    p.drawPath(shape);
    p.setClipPath(shape);
    p.setPen(QPen(Theme::color(ThemeColor::hairline), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}
