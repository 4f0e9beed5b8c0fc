#include "ui/screens/AppsParts.h"

#include "ui/kit/FocusRing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

AppsPainted::AppsPainted(QSize size, Paint paint, QWidget* parent)
    : QWidget(parent)
    , size_(size)
    , paint_(std::move(paint))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(size.height());
}

void AppsPainted::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint_(p, QRectF(rect()));
}

AppsButton::AppsButton(QSize size, Paint paint, QWidget* parent)
    : QAbstractButton(parent)
    , size_(size)
    , paint_(std::move(paint))
{
    setCursor(Qt::PointingHandCursor);
    KeyboardFocus::install(this, KeyboardFocus::Arrows::passOn, KeyboardFocus::Ring::rectangle, 7);
    setFixedSize(size);
}

void AppsButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint_(p, QRectF(rect()), hover_);
}

void AppsButton::enterEvent(QEnterEvent* event)
{
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppsButton::leaveEvent(QEvent* event)
{
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

int textWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}
