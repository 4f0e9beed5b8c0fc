#include "ui/ask/SymbolButton.h"

#include "ui/kit/FocusRing.h"
#include "ui/kit/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

SymbolButton::SymbolButton(QString symbol, qreal side, qreal textSize, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
    , side_(side)
    , textSize_(textSize)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    KeyboardFocus::install(this);
}

void SymbolButton::setColors(const QColor& symbol, const QColor& circle)
{
    if (symbol == symbolColor_ && circle == circle_)
        return;
    symbolColor_ = symbol;
    circle_ = circle;
    update();
}

QSize SymbolButton::sizeHint() const
{
    const int side = int(std::ceil(side_));
    return QSize(side, side);
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, side_, side_);
    if (circle_.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(circle_);
        painter.drawEllipse(box);
    }
    drawSymbol(painter, box, symbol_, textSize_, symbolColor_, QFont::Bold);
    if (KeyboardFocus::shows(this)) {
        QPainterPath outline;
        outline.addEllipse(box);
        paintFocusRing(painter, outline);
    }
}
