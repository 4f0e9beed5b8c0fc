#include "ui/card/CardView.h"

#include "ui/card/CardTurns.h"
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
    if (card_ && card_->made(devicePixelRatioF()))
        previous_ = std::move(card_);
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
    const qreal top = QuorlaneCard::shadowMargins().top();
    const auto topLeft
        = [&](const QuorlaneCard& card) { return QPointF(std::round((width() - card.size().width()) / 2), top); };
    const qreal ratio = devicePixelRatioF();
    if (!CardTurns::prepare(*card_, ratio, this) && previous_ && previous_->made(ratio)) {
        previous_->paint(painter, topLeft(*previous_));
        return;
    }
    CardTurns::paint(*card_, painter, topLeft(*card_), this);
    if (card_->made(ratio))
        previous_.reset();
}
