#include "ui/kit/HoverTip.h"

#include "ui/kit/HelpTip.h"

#include <QEvent>
#include <QMouseEvent>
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

AreaHoverTip::AreaHoverTip(QWidget* target, Finder find)
    : QObject(target)
    , target_(target)
    , anchor_(new QWidget(target))
    , find_(std::move(find))
{
    // An empty child at the target's origin: the same coordinates, no
    // part in clicks, painting or focus.
    anchor_->setAttribute(Qt::WA_TransparentForMouseEvents);
    anchor_->setFocusPolicy(Qt::NoFocus);
    anchor_->setGeometry(0, 0, 0, 0);
    anchor_->show();
    target->setMouseTracking(true);
    target->installEventFilter(this);
}

bool AreaHoverTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::MouseMove:
            pointAt(static_cast<QMouseEvent*>(event)->position());
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            leave();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void AreaHoverTip::pointAt(const QPointF& point)
{
    pointer_ = point;
    std::optional<Area> area = find_ ? find_(point) : std::nullopt;
    if (area && area->text.isEmpty())
        area.reset();
    if (!area) {
        withdraw();
        return;
    }
    if (shown_ && shown_->rect == area->rect && shown_->text == area->text)
        return;
    shown_ = area;
    FloatingTipHost* host = FloatingTipHost::hostFor(target_);
    if (!host)
        return;
    host->publish(anchor_,
        FloatingTip {
            QPointF(area->rect.center().x(), area->rect.top()), QPointF(0, 0), false, makeHelpTip(area->text) });
}

void AreaHoverTip::recheck()
{
    if (pointer_)
        pointAt(*pointer_);
}

void AreaHoverTip::leave()
{
    pointer_.reset();
    withdraw();
}

void AreaHoverTip::withdraw()
{
    if (!shown_)
        return;
    shown_.reset();
    if (FloatingTipHost* host = FloatingTipHost::hostFor(target_))
        host->publish(anchor_, FloatingTip {});
}
