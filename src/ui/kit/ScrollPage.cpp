#include "ui/kit/ScrollPage.h"

#include <QEvent>
#include <QPointer>
#include <QScrollBar>

#include <optional>

bool ScrollPage::focusNextPrevChild(bool next)
{
    // The focus moves as it does anywhere in the window; the kit's focus
    // watch brings the control it lands on into view.
    return QWidget::focusNextPrevChild(next);
}

namespace {

// One scroll bar's hold on its place: a value, or the value that keeps an
// anchor where it stood in the view. Only the hold's own moves keep it; any
// other move of the bar ends it.
class Hold : public QObject {
public:
    Hold(QScrollBar* bar, QWidget* page, QWidget* anchor)
        : QObject(bar)
        , bar_(bar)
        , page_(page)
        , anchor_(anchor)
        , wanted_(bar->value())
    {
        if (anchor) {
            offset_ = along(anchor) - bar->value();
            // The anchor moves on the page when it, or any part of the page
            // that holds it, is placed anew.
            for (QWidget* w = anchor; w && w != page; w = w->parentWidget())
                w->installEventFilter(this);
            connect(anchor, &QObject::destroyed, this, &Hold::release);
        }
        // The range changes before the bar clamps its value into it, so the
        // hold's value is set first and the clamp finds nothing to do.
        connect(bar, &QAbstractSlider::rangeChanged, this, &Hold::apply);
        connect(bar, &QAbstractSlider::valueChanged, this, [this] {
            if (!setting_)
                release();
        });
    }

    static Hold* on(QScrollBar* bar) { return bar->findChild<Hold*>(QString(), Qt::FindDirectChildrenOnly); }

    void release()
    {
        if (released_)
            return;
        released_ = true;
        disconnect(bar_, nullptr, this, nullptr);
        deleteLater();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move)
            apply();
        return false;
    }

private:
    int along(const QWidget* widget) const
    {
        const QPoint at = widget->mapTo(page_, QPoint(0, 0));
        return bar_->orientation() == Qt::Vertical ? at.y() : at.x();
    }

    void apply()
    {
        if (released_ || !page_)
            return;
        if (anchor_.isNull() && anchored())
            return;
        const int target = anchored() ? along(anchor_) - *offset_ : wanted_;
        setting_ = true;
        bar_->setValue(target);
        setting_ = false;
    }

    bool anchored() const { return offset_.has_value(); }

    QScrollBar* bar_;
    QPointer<QWidget> page_;
    QPointer<QWidget> anchor_;
    int wanted_;
    std::optional<int> offset_;
    bool setting_ = false;
    bool released_ = false;
};

// Puts a new hold on both bars of every scroll area around `inside`.
void hold(QWidget* inside, QWidget* anchor)
{
    for (QWidget* w = inside ? inside->parentWidget() : nullptr; w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        QWidget* page = area ? area->widget() : nullptr;
        if (!page || (page != inside && !page->isAncestorOf(inside)))
            continue;
        for (QScrollBar* bar : { area->verticalScrollBar(), area->horizontalScrollBar() }) {
            if (Hold* old = Hold::on(bar)) {
                old->release();
                old->setParent(nullptr);
            }
            new Hold(bar, page, anchor);
        }
    }
}

} // namespace

namespace PagePlace {

void keep(QWidget* inside)
{
    hold(inside, nullptr);
}

void keepInView(QWidget* anchor)
{
    hold(anchor, anchor);
}

} // namespace PagePlace
