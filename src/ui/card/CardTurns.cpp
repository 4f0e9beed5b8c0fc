#include "ui/card/CardTurns.h"

#include <QList>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

bool& turnsOn()
{
    static bool on = false;
    return on;
}

// What views want made, in the order they asked; a part per turn.
class Wants : public QObject {
public:
    static Wants& shared()
    {
        static Wants wants;
        return wants;
    }

    void add(const QuorlaneCard& card, qreal scale, bool shadows, const QWidget* view)
    {
        // A view repaints while it waits (its animations, say): one want
        // per card and view.
        for (const Want& want : std::as_const(wants_)) {
            if (want.view == view && want.scale == scale && want.shadows == shadows
                && want.card.options() == card.options() && want.card.summary() == card.summary())
                return;
        }
        // Asking a view for a paint changes nothing its painter holds.
        wants_.append({ card, scale, shadows, const_cast<QWidget*>(view) });
        schedule();
    }

private:
    struct Want {
        QuorlaneCard card;
        qreal scale = 1;
        bool shadows = true;
        QPointer<QWidget> view;

        bool complete() const { return shadows ? card.made(scale) : card.pictureMade(scale); }
    };

    void schedule()
    {
        if (scheduled_)
            return;
        scheduled_ = true;
        QTimer::singleShot(0, this, [this] { step(); });
    }

    void step()
    {
        scheduled_ = false;
        while (!wants_.isEmpty()) {
            Want want = wants_.takeFirst();
            if (!want.view)
                continue;
            // Made meanwhile (for another view, or by a paint that could
            // not wait): nothing to make for this one.
            const bool made = !want.complete() && want.card.makeNext(want.scale);
            want.view->update();
            if (!want.complete() && made)
                wants_.prepend(std::move(want));
            if (made)
                break;
        }
        if (!wants_.isEmpty())
            schedule();
    }

    QList<Want> wants_;
    bool scheduled_ = false;
};

} // namespace

namespace CardTurns {

void setEnabled(bool enabled)
{
    turnsOn() = enabled;
}

bool enabled()
{
    return turnsOn();
}

bool paint(const QuorlaneCard& card, QPainter& painter, QPointF topLeft, const QWidget* view)
{
    if (!turnsOn()) {
        card.paint(painter, topLeft);
        return true;
    }
    if (card.paintMade(painter, topLeft))
        return true;
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    Wants::shared().add(card, scale, true, view);
    return false;
}

bool prepare(const QuorlaneCard& card, qreal scale, const QWidget* view)
{
    if (!turnsOn() || card.made(scale))
        return true;
    Wants::shared().add(card, scale, true, view);
    return false;
}

QImage image(const QuorlaneCard& card, qreal scale, const QWidget* view)
{
    if (!turnsOn() || card.pictureMade(scale))
        return card.image(scale);
    Wants::shared().add(card, scale, false, view);
    return {};
}

} // namespace CardTurns
