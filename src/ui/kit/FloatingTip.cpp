#include "ui/kit/FloatingTip.h"

#include "core/theme/Animation.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A tip rises this far into place as it appears.
constexpr qreal appearRise = 4;
constexpr qreal tipEdgeRoom = 4;
const Animation tipAnimation = Animation::easeOut(0.12);

// Where a widget stands in the tree under `root`: its index among its
// parent's children, for each step up to the root, outermost first. Tips
// are drawn in this order, so a later publisher's tip lies on top.
QList<qsizetype> treePlace(const QWidget* widget, const QWidget* root)
{
    QList<qsizetype> place;
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        const QObject* parent = w->parent();
        place.prepend(parent ? parent->children().indexOf(const_cast<QWidget*>(w)) : 0);
    }
    return place;
}

} // namespace

struct FloatingTipHost::Entry {
    QPointer<QWidget> publisher;
    FloatingTip tip; // the latest tip with a view: its place stays while it fades out
    TipViewPtr shown; // the view drawn: the published one, or the one fading out
    AnimatedValue presence { 0 }; // 0 hidden, 1 fully there
    bool rising = false; // appearing from nothing, so it also moves up
    // The shown card turned to where the host placed it, kept while it
    // stays there, so its picture is made once.
    struct Aim {
        TipViewPtr from;
        qreal shift = 0;
        bool caretUp = false;
        TipViewPtr view;
    };
    Aim aim;

    // The view to draw at `frame` for the resolved `point`: the shown one,
    // or for a card that points at its anchor and was moved off the place
    // its publisher gave it, the card with its caret back on the point.
    TipViewPtr viewAt(const QPointF& point, const QRectF& frame)
    {
        if (!shown->pointsAtAnchor())
            return shown;
        // The publisher centred the card over the point.
        const qreal shift = point.x() - frame.center().x();
        const bool caretUp = frame.center().y() > point.y();
        if (shift == 0 && caretUp == tip.below)
            return shown;
        if (aim.from != shown || aim.shift != shift || aim.caretUp != caretUp)
            aim = { shown, shift, caretUp, shown->aimed(shift, caretUp) };
        return aim.view ? aim.view : shown;
    }
};

QRectF floatingTipFrame(const QPointF& point, const QSizeF& size, bool below, const QRectF& bounds)
{
    const auto side = [&](bool under) {
        const qreal x = point.x() - size.width() / 2;
        const qreal y = under ? point.y() + floatingTipGap : point.y() - floatingTipGap - size.height();
        return QRectF(QPointF(x, y), size);
    };
    QRectF frame = side(below);
    if (bounds.isEmpty())
        return frame;
    // A control at the window's top edge has no room above it for its help:
    // the help hangs below it instead, and the other way round at the foot.
    if (!below && frame.top() < bounds.top() && side(true).bottom() <= bounds.bottom())
        frame = side(true);
    else if (below && frame.bottom() > bounds.bottom() && side(false).top() >= bounds.top())
        frame = side(false);
    // Moved along to stay whole; one larger than the bounds keeps its
    // leading (top) edge in them.
    frame.moveLeft(std::clamp(frame.left(), bounds.left(), std::max(bounds.left(), bounds.right() - frame.width())));
    frame.moveTop(std::clamp(frame.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() - frame.height())));
    return frame;
}

FloatingTipHost::FloatingTipHost(QWidget* root, AnimationDriver* driver)
    : QWidget(root)
    , root_(root)
    , driver_(driver)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    connect(&this->driver(), &AnimationDriver::frame, this, &FloatingTipHost::followTips);
    root->installEventFilter(this);
    // A sibling raised later would lie over the tips; only the raised
    // widget hears of it, so the host listens to every sibling.
    for (QObject* child : root->children()) {
        if (child != this)
            child->installEventFilter(this);
    }
    setGeometry(root->rect());
    raise();
    show();
}

AnimationDriver& FloatingTipHost::driver() const
{
    return driver_ ? *driver_ : AnimationDriver::shared();
}

FloatingTipHost* FloatingTipHost::hostFor(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<FloatingTipHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

void FloatingTipHost::publish(QWidget* publisher, const FloatingTip& tip)
{
    if (!publisher)
        return;
    auto it = entries_.find(publisher);
    if (it == entries_.end()) {
        if (!tip.view)
            return;
        auto entry = std::make_shared<Entry>();
        entry->publisher = publisher;
        it = entries_.insert(publisher, entry);
        connect(publisher, &QObject::destroyed, this, &FloatingTipHost::forget);
    }
    Entry& entry = **it;
    if (tip.view) {
        entry.tip = tip;
        entry.shown = tip.view;
        if (entry.presence.target() < 1) {
            // A tip appearing from nothing rises into place; one that was
            // fading out just comes back.
            entry.rising = entry.presence.value() <= 0;
            driver().animate(entry.presence, 1, tipAnimation);
        }
    } else if (entry.presence.target() > 0) {
        entry.rising = false;
        driver().animate(entry.presence, 0, tipAnimation);
    }
    followTips();
}

void FloatingTipHost::forget(QObject* publisher)
{
    if (entries_.remove(publisher))
        followTips();
}

void FloatingTipHost::followTips()
{
    QList<Drawn> now;
    for (const Placed& tip : placedTips()) {
        const QRectF frame = tip.frame.translated(0, tip.rise);
        // A point more for the smoothed edges of a frame between points.
        const QRect area = frame.marginsAdded(tip.view->reach()).toAlignedRect().adjusted(-1, -1, 1, 1);
        now.append({ area, tip.view, tip.opacity });
    }
    if (now == drawn_)
        return;
    // Where a tip went and where it came: a tip under or over one that
    // changed is drawn again with it, as the host draws all of them in
    // whatever area it is asked for.
    QRegion changed;
    for (const Drawn& tip : drawn_) {
        if (!now.contains(tip))
            changed += tip.area;
    }
    for (const Drawn& tip : now) {
        if (!drawn_.contains(tip))
            changed += tip.area;
    }
    // The same tips in another order overlap the other way round.
    if (changed.isEmpty()) {
        for (const Drawn& tip : now)
            changed += tip.area;
    }
    drawn_ = now;
    update(changed);
}

QList<FloatingTipHost::Placed> FloatingTipHost::placedTips() const
{
    struct Ordered {
        QList<qsizetype> place;
        Placed placed;
    };
    QList<Ordered> tips;
    for (const auto& entry : entries_) {
        QWidget* publisher = entry->publisher;
        const qreal presence = std::clamp(entry->presence.value(), 0.0, 1.0);
        if (!publisher || !entry->shown || presence <= 0)
            continue;
        // A publisher out of sight, or moved out of this window, shows nothing.
        if (!publisher->isVisible() || (publisher != root_ && !root_->isAncestorOf(publisher)))
            continue;
        const QPointF point = QPointF(publisher->mapTo(root_, QPoint(0, 0))) + entry->tip.anchor + entry->tip.offset;
        Placed placed;
        placed.publisher = publisher;
        // A few points clear of the window's edge, where it reads as a tip
        // and not as part of the frame.
        const QRectF bounds = QRectF(rect()).adjusted(tipEdgeRoom, tipEdgeRoom, -tipEdgeRoom, -tipEdgeRoom);
        placed.frame = floatingTipFrame(point, entry->shown->size(), entry->tip.below, bounds);
        placed.view = entry->viewAt(point, placed.frame);
        placed.opacity = presence;
        placed.rise = entry->rising ? (1 - presence) * appearRise : 0;
        tips.append({ treePlace(publisher, root_), placed });
    }
    std::stable_sort(tips.begin(), tips.end(), [](const Ordered& a, const Ordered& b) { return a.place < b.place; });
    QList<Placed> ordered;
    ordered.reserve(tips.size());
    for (const Ordered& tip : tips)
        ordered.append(tip.placed);
    return ordered;
}

void FloatingTipHost::paintEvent(QPaintEvent*)
{
    const QList<Placed> tips = placedTips();
    if (tips.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Placed& tip : tips) {
        painter.setOpacity(tip.opacity);
        // On whole points, so a cached picture is not resampled.
        const QPointF at = tip.frame.topLeft() + QPointF(0, tip.rise);
        tip.view->paint(painter, QPointF(std::round(at.x()), std::round(at.y())));
    }
}

bool FloatingTipHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == root_) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(root_->rect());
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
            // Children added later would lie over the tips.
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child != this) {
                child->removeEventFilter(this);
                child->installEventFilter(this);
                raise();
            }
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::ZOrderChange && watched->parent() == root_) {
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void publishColumnTip(QWidget* chart, std::optional<QPointF> point, TipViewPtr view)
{
    FloatingTipHost* host = FloatingTipHost::hostFor(chart);
    if (!host)
        return;
    const QPointF at = point.value_or(QPointF(chart->width() / 2.0, 0));
    host->publish(chart, FloatingTip { QPointF(at.x(), 0), QPointF(0, at.y()), false, std::move(view) });
}

void publishFloatingTip(QWidget* publisher, bool below, const QPointF& offset, TipViewPtr view)
{
    FloatingTipHost* host = FloatingTipHost::hostFor(publisher);
    if (!host)
        return;
    const QPointF anchor(publisher->width() / 2.0, below ? publisher->height() : 0);
    host->publish(publisher, FloatingTip { anchor, offset, below, std::move(view) });
}
