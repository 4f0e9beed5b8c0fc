#include "ui/card/CardView.h"

#include "ui/kit/Accessible.h"

#include <QPainter>

#include <cmath>

CardView::CardView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CardView::setCard(const DaySummary& summary, const CardOptions& options)
{
    card_.emplace(summary, options);
    Accessible::describe(this, QAccessible::Graphic, card_->accessibleName());
    updateGeometry();
    update();
}

QSize CardView::sizeHint() const
{
    if (!card_)
        return { static_cast<int>(cardWidth), 0 };
    const QSizeF size = card_->size().grownBy(QuorlaneCard::shadowMargins());
    return { static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())) };
}

void CardView::paintEvent(QPaintEvent*)
{
    if (!card_)
        return;
    QPainter painter(this);
    const QMarginsF margins = QuorlaneCard::shadowMargins();
    const qreal x = std::round((width() - card_->size().width()) / 2);
    card_->paint(painter, QPointF(x, margins.top()));
}
