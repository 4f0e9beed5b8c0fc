#include "Screens/LiveDot.h"

#include "Interface/Widgets/Theme.h"

#include <QPainter>

LiveDot::LiveDot(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LiveDot::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    update();
}

void LiveDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    painter.setBrush(Theme::color(active_ ? ThemeColor::accentText : ThemeColor::faint));
    painter.drawEllipse(centre, 3.5, 3.5);
}
