#include "ui/kit/Popover.h"

#include "ui/kit/Accessible.h"
#include "ui/kit/Blur.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/ShapedWindow.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"
#include "ui/kit/WindowFit.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

PopoverPlacement popoverPlacement(
    const QRect& anchor, const QSize& size, const QRect& screen, const QRect& window, int least)
{
    const int margin = Popover::margin;
    const QPoint tip(anchor.center().x(), anchor.bottom() + 1);
    QPoint at(tip.x() - size.width() / 2, tip.y() - margin + 2);
    // One too wide for its bounds keeps its left edge in them.
    const auto keepWithin
        = [&at](int lowest, int highest) { at.setX(std::clamp(at.x(), lowest, std::max(lowest, highest))); };
    // Within the window the panel stays whole, its shadow may reach past.
    if (window.isValid())
        keepWithin(window.left() - margin, window.left() + window.width() + margin - size.width());
    // On the screen the whole popover stays, shadow and all: a window past
    // the screen's edge is one the window manager may move or cut.
    int height = size.height();
    if (screen.isValid()) {
        keepWithin(screen.left(), screen.left() + screen.width() - size.width());
        // Up and down the same: shorter first, so the arrow still points at
        // its control; up over the control where even the least height
        // does not fit under it; never past the screen's top.
        const int floor = screen.top() + screen.height();
        if (at.y() + height > floor) {
            height = std::max(std::clamp(least > 0 ? least : height, 1, height), floor - at.y());
            if (at.y() + height > floor)
                at.setY(floor - height);
            if (at.y() < screen.top()) {
                at.setY(screen.top());
                height = std::min(height, screen.height());
            }
        }
    }
    return { at, qreal(tip.x() - at.x()), height };
}

Popover::Popover(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , content_(content)
{
    shape_ = new ShapedWindow(this, [this] { return ShapedWindow::regionOf(outline(), size()); });
    connect(shape_, &ShapedWindow::cutChanged, this, qOverload<>(&QWidget::update));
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
    placeBelow(anchor, rect);
    // A popup takes every key while it is open: the window's shortcuts
    // (its menus' commands) come along so they work from inside it too.
    addActions(anchor->window()->actions());
    Accessible::listWindow(this);
    show();
    // The keyboard's grab may come before the window is on screen and fail:
    // asked for, the window system hands the keys over once it is.
    activateWindow();
    // The keyboard starts on the content's first control, not on the panel.
    QWidget* first = KeyboardFocus::firstStop(content_);
    (first ? first : content_)->setFocus(Qt::PopupFocusReason);
}

void Popover::placeBelow(QWidget* anchor, const QRect& rect)
{
    // The content's own height again, should a shorter screen have cut it.
    if (cut_) {
        content_->setMinimumHeight(cut_->first);
        content_->setMaximumHeight(cut_->second);
        cut_.reset();
    }
    adjustSize();
    const QRect global(anchor->mapToGlobal(rect.topLeft()), rect.size());
    const QScreen* screen = anchor->screen();
    const QRect area = screen ? pixelSafeArea(screen->availableGeometry(), screen->devicePixelRatio()) : QRect();
    // Within the anchor's window where the panel fits in it, so it does not
    // hang past the window's edge.
    QRect window = anchor->window()->frameGeometry();
    if (anchor->window() == anchor || width() - 2 * margin > window.width())
        window = QRect();
    const int chrome = height() - content_->height();
    const int least = std::min(height(), content_->minimumSizeHint().height() + chrome);
    const PopoverPlacement place = popoverPlacement(global, size(), area, window, least);
    if (place.height < height()) {
        cut_ = std::make_pair(content_->minimumHeight(), content_->maximumHeight());
        content_->setFixedHeight(std::max(0, place.height - chrome));
        adjustSize();
    }
    arrowX_ = place.arrowX;
    move(place.topLeft);
    shape_->reshape();
    update();
}

void Popover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT closed();
}

QPainterPath Popover::outline() const
{
    const QRectF panel = QRectF(rect()).adjusted(margin, margin + arrowHeight, -margin, -margin);
    const qreal x
        = std::clamp<qreal>(arrowX_, panel.left() + radius + arrowHeight, panel.right() - radius - arrowHeight);
    QPainterPath arrow;
    arrow.moveTo(x - arrowHeight, panel.top() + 0.5);
    arrow.lineTo(x, panel.top() - arrowHeight);
    arrow.lineTo(x + arrowHeight, panel.top() + 0.5);
    arrow.closeSubpath();
    return continuousRoundedRect(panel, radius).united(arrow);
}

void Popover::paintEvent(QPaintEvent*)
{
    const QPainterPath shape = outline();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (shape_->cut()) {
        // Cut to the outline: the edge pixels are filled whole, since a half
        // see-through pixel shows dark without a compositing manager.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(rect(), Theme::color(ThemeColor::surface));
        p.setRenderHint(QPainter::Antialiasing);
    } else {
        paintShadow(p, shape, QColor(0, 0, 0, Theme::appearance() == Appearance::dark ? 110 : 45), 14, QPointF(0, 4));
    }
    p.setBrush(Theme::color(ThemeColor::surface));
    p.drawPath(shape);
    p.setClipPath(shape);
    p.setPen(QPen(Theme::color(ThemeColor::hairline), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}
