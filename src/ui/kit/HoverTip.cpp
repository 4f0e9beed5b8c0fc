#include "ui/kit/HoverTip.h"

#include <QEvent>
#include <QWidget>

HoverTip::HoverTip(QWidget* target, bool below, Builder tip)
    : QObject(target)
    , target_(target)
    , below_(below)
    , tip_(std::move(tip))
{
    target->installEventFilter(this);
}

bool HoverTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Enter:
            setHover(true);
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            setHover(false);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void HoverTip::setHover(bool hover)
{
    if (hover == hover_)
        return;
    hover_ = hover;
    publishFloatingTip(target_, below_, QPointF(0, 0), hover && tip_ ? tip_() : nullptr);
}
