#include "ui/kit/Spinner.h"

#include "core/theme/Animation.h"
#include "ui/kit/Theme.h"

#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

Spinner::Spinner(AnimationDriver& driver, qreal side, QWidget* parent)
    : QWidget(parent)
    , driver_(driver)
    , turn_(new QTimer(this))
{
    setFixedSize(int(side), int(side));
    turn_->setInterval(83);
    connect(turn_, &QTimer::timeout, this, [this] {
        if (driver_.reduceMotion())
            return;
        step_ = (step_ + 1) % 12;
        update();
    });
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    turn_->start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    turn_->stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = width() / 2.0;
    p.translate(r, r);
    const QColor colour = Theme::color(ThemeColor::muted);
    for (int i = 0; i < 12; ++i) {
        QColor c = colour;
        c.setAlphaF(0.15 + 0.85 * (((i - step_ + 12) % 12) / 11.0));
        p.save();
        p.rotate(i * 30);
        p.setPen(QPen(c, std::max(1.5, r / 5), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.85));
        p.restore();
    }
}
