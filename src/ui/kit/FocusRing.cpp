#include "ui/kit/FocusRing.h"

#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>

#include <vector>

namespace {

constexpr qreal ringWidth = 2;
constexpr char keyboardProperty[] = "quorlaneKeyboardFocus";
constexpr char arrowsProperty[] = "quorlaneKeepsArrows";
constexpr char ringProperty[] = "quorlaneRing";
constexpr char radiusProperty[] = "quorlaneRingRadius";
constexpr char groupProperty[] = "quorlaneGroup";

// The next (or previous) control of the group `control` belongs to.
QWidget* groupNeighbour(QWidget* control, bool next)
{
    QWidget* parent = control->parentWidget();
    if (!parent)
        return nullptr;
    const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const qsizetype at = siblings.indexOf(control);
    for (qsizetype i = at + (next ? 1 : -1); i >= 0 && i < siblings.size(); i += next ? 1 : -1) {
        QWidget* w = siblings.at(i);
        if (w->property(groupProperty).toBool() && w->isVisible() && w->isEnabled())
            return w;
    }
    return nullptr;
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

struct BarPosition {
    QPointer<QScrollBar> bar;
    int value;
};

// Where the scroll bars around a widget stand.
std::vector<BarPosition> barsAround(const QWidget* widget)
{
    std::vector<BarPosition> bars;
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            for (QScrollBar* bar : { area->verticalScrollBar(), area->horizontalScrollBar() })
                bars.push_back({ bar, bar->value() });
        }
    }
    return bars;
}

constexpr char namedByTipProperty[] = "quorlaneNamedByTip";

// A control that shows only a symbol is named by its tip, until it is given
// a name of its own.
void nameByTip(QWidget* widget)
{
    // A button with words is named by them; its tip says more of it.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
        return;
    const QString name = widget->accessibleName();
    if (!name.isEmpty() && name != widget->property(namedByTipProperty).toString())
        return;
    QString tip = widget->toolTip();
    if (Qt::mightBeRichText(tip))
        tip = QTextDocumentFragment::fromHtml(tip).toPlainText();
    if (tip.isEmpty())
        return;
    widget->setAccessibleName(tip);
    widget->setProperty(namedByTipProperty, tip);
}

// One filter for every control: what it knows of a control is kept in the
// control's own properties, so controls of any class share it.
class FocusFilter : public QObject {
public:
    using QObject::QObject;

    static FocusFilter& shared()
    {
        static QPointer<FocusFilter> filter;
        if (!filter)
            filter = new FocusFilter(QCoreApplication::instance());
        return *filter;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            widget->setProperty(keyboardProperty, cameByKeyboard(static_cast<QFocusEvent*>(event)));
            widget->update();
            break;
        case QEvent::FocusOut:
            widget->setProperty(keyboardProperty, false);
            widget->update();
            // A control that is being disabled hands the focus on, and a
            // scroll area on the way would scroll the next control into
            // view: the page stays where the user put it.
            if (!widget->isEnabled())
                leaving_ = { widget, barsAround(widget) };
            break;
        case QEvent::Paint: {
            const auto ring = KeyboardFocus::Ring(widget->property(ringProperty).toInt());
            if (ring == KeyboardFocus::Ring::own || !KeyboardFocus::shows(widget))
                break;
            // The control paints first; the ring goes over it.
            static_cast<QObject*>(widget)->event(event);
            QPainterPath face;
            const QRectF box(widget->rect());
            if (ring == KeyboardFocus::Ring::circle)
                face.addEllipse(box);
            else if (ring == KeyboardFocus::Ring::capsule)
                face = capsulePath(box);
            else
                face = continuousRoundedRect(box, widget->property(radiusProperty).toReal());
            QPainter painter(widget);
            paintFocusRing(painter, face);
            return true;
        }
        case QEvent::ToolTipChange:
            nameByTip(widget);
            break;
        case QEvent::EnabledChange:
            if (leaving_.widget == widget) {
                for (const BarPosition& b : leaving_.bars) {
                    if (b.bar)
                        b.bar->setValue(b.value);
                }
            }
            leaving_ = {};
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() & ~Qt::KeypadModifier)
                break;
            if (isArrow(key->key()) && widget->property(groupProperty).toBool()) {
                const bool next = key->key() == Qt::Key_Right || key->key() == Qt::Key_Down;
                if (QWidget* neighbour = groupNeighbour(widget, next))
                    KeyboardFocus::focusByKey(neighbour);
                return true;
            }
            if (isArrow(key->key()) && !widget->property(arrowsProperty).toBool()) {
                // Ignored and filtered: the key travels on to the parent.
                key->ignore();
                return true;
            }
            auto* button = qobject_cast<QAbstractButton*>(widget);
            if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
                button->click();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    struct Leaving {
        QWidget* widget = nullptr;
        std::vector<BarPosition> bars;
    };
    Leaving leaving_;
};

} // namespace

bool cameByKeyboard(const QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

void paintFocusRing(QPainter& painter, const QPainterPath& face)
{
    // Along the inside of the face, so it needs no room beyond the control
    // and nothing clips it; a thin line of the window's colour inside the
    // accent keeps it visible on an accent face (a prominent button, a
    // switch that is on).
    QPainterPathStroker stroker;
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setWidth(2 * ringWidth);
    const QPainterPath ring = stroker.createStroke(face).intersected(face);
    stroker.setWidth(2 * (ringWidth + 1));
    const QPainterPath gap = stroker.createStroke(face).intersected(face).subtracted(ring);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(ThemeColor::surface));
    painter.drawPath(gap);
    painter.setBrush(Theme::color(ThemeColor::accent));
    painter.drawPath(ring);
    painter.restore();
}

namespace KeyboardFocus {

void install(QWidget* control, Arrows arrows, Ring ring, qreal radius)
{
    control->setFocusPolicy(Qt::TabFocus);
    control->setProperty(arrowsProperty, arrows == Arrows::keep);
    control->setProperty(ringProperty, int(ring));
    control->setProperty(radiusProperty, radius);
    control->removeEventFilter(&FocusFilter::shared());
    control->installEventFilter(&FocusFilter::shared());
    nameByTip(control);
}

bool shows(const QWidget* control)
{
    return control->hasFocus() && control->property(keyboardProperty).toBool() && control->isEnabled();
}

void takeOnAppearing(QWidget* view)
{
    const QWidget* focus = view->window()->focusWidget();
    if (!focus || !shows(focus))
        view->setFocus(Qt::OtherFocusReason);
}

void focusByKey(QWidget* control)
{
    control->setFocus(Qt::TabFocusReason);
    keyUsed(control);
}

void joinGroup(QWidget* control)
{
    control->setProperty(groupProperty, true);
}

void keyUsed(QWidget* control)
{
    if (control->hasFocus() && !control->property(keyboardProperty).toBool()) {
        control->setProperty(keyboardProperty, true);
        control->update();
    }
}

} // namespace KeyboardFocus

PaintedButton::PaintedButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    KeyboardFocus::install(this);
}

void PaintedButton::setShape(const QPainterPath& shape)
{
    shape_ = shape;
    update();
}

void PaintedButton::setFace(const QPainterPath& face)
{
    const QRect box = face.boundingRect().toAlignedRect();
    setGeometry(box);
    setShape(face.translated(-QPointF(box.topLeft())));
}

bool PaintedButton::hitButton(const QPoint& pos) const
{
    return shape_.isEmpty() ? rect().contains(pos) : shape_.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

QList<PaintedButton*> shownButtons(const QList<PaintedButton*>& buttons)
{
    QList<PaintedButton*> shown;
    for (PaintedButton* button : buttons) {
        if (!button->isHidden())
            shown.append(button);
    }
    return shown;
}

void PaintedButton::paintEvent(QPaintEvent*)
{
    if (!KeyboardFocus::shows(this))
        return;
    QPainterPath outline = shape_;
    if (outline.isEmpty())
        outline.addRect(QRectF(rect()));
    QPainter painter(this);
    paintFocusRing(painter, outline);
}
