#include "ui/kit/FocusRing.h"

#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr qreal ringWidth = 2;
constexpr char keyboardProperty[] = "quorlaneKeyboardFocus";
constexpr char arrowsProperty[] = "quorlaneKeepsArrows";
constexpr char ringProperty[] = "quorlaneRing";
constexpr char radiusProperty[] = "quorlaneRingRadius";
constexpr char groupProperty[] = "quorlaneGroup";
constexpr char rovingProperty[] = "quorlaneRoving";
// On a text field's face: the field whose focus it rings; on the field: its
// face.
constexpr char ringForProperty[] = "quorlaneRingFor";
constexpr char faceProperty[] = "quorlaneRingFace";
constexpr char readingRootProperty[] = "quorlaneReadingOrder";

bool isStop(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->focusProxy();
}

void collectStops(QWidget* widget, QList<QWidget*>& stops, const QWidget* keep = nullptr);

// The widgets a layout holds, in the order it places them, sub-layouts
// included.
void layoutWidgets(QLayout* layout, QList<QWidget*>& into)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget())
            into.append(w);
        else if (QLayout* inner = item->layout())
            layoutWidgets(inner, into);
    }
}

// A widget's children in reading order: those its layout places, in the
// layout's order, then the others as they were made. `keep` is listed where
// it stands even while it is hidden or disabled (a control that is leaving).
void collectStops(QWidget* widget, QList<QWidget*>& stops, const QWidget* keep)
{
    const bool holdsKeep = keep && (widget == keep || widget->isAncestorOf(keep));
    if (widget->isHidden() && !holdsKeep)
        return;
    if (widget == keep || isStop(widget))
        stops.append(widget);
    QList<QWidget*> children;
    if (QLayout* layout = widget->layout())
        layoutWidgets(layout, children);
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !children.contains(child))
            children.append(child);
    }
    for (QWidget* child : std::as_const(children)) {
        if (child->parentWidget() == widget)
            collectStops(child, stops, keep);
    }
}

// The view whose reading order a control follows: the nearest root marked
// with followReadingOrder around it, else its window.
QWidget* readingRootOf(QWidget* control)
{
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (w->property(readingRootProperty).toBool() || w->isWindow())
            return w;
    }
    return control->window();
}

// Where the keyboard goes when `control`, which holds it, is hidden or
// disabled: the next stop of the same view in reading order, else the one
// before it; none when the view has no other stop.
QWidget* stopAfter(QWidget* control)
{
    QList<QWidget*> stops;
    collectStops(readingRootOf(control), stops, control);
    const qsizetype at = stops.indexOf(control);
    const auto usable = [control](QWidget* w) {
        // Not inside a part of the view that is being hidden.
        return w != control && w->isVisible() && w->isVisibleTo(w->window()) && w->isEnabled()
            && !control->isAncestorOf(w);
    };
    for (qsizetype i = at + 1; at >= 0 && i < stops.size(); ++i) {
        if (usable(stops.at(i)))
            return stops.at(i);
    }
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (usable(stops.at(i)))
            return stops.at(i);
    }
    return nullptr;
}

// Puts the stops under every reading-order root of `window` in Tab's chain
// in the order their layouts show them, so controls made later (a list's
// rows after its header) are still reached where they stand.
void orderByReading(QWidget* window)
{
    QList<QWidget*> roots;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->property(readingRootProperty).toBool() && w->isVisible())
            roots.append(w);
    }
    if (window->property(readingRootProperty).toBool())
        roots.prepend(window);
    for (QWidget* root : std::as_const(roots)) {
        QList<QWidget*> stops;
        collectStops(root, stops);
        for (qsizetype i = 1; i < stops.size(); ++i)
            QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
    }
}
// Room kept between a control brought into view and the scroll area's edge,
// so its ring is not cut.
constexpr int viewMargin = 12;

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

// Why the focus last came in, and to which widget: the application's
// focusChanged, which follows the focus event, does not say. Installed on
// the application, it hears the focus events of every widget, the kit's
// controls or not.
class FocusReasonWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            widget_ = static_cast<QWidget*>(watched);
            reason_ = static_cast<QFocusEvent*>(event)->reason();
        }
        return false;
    }

    // The reason `widget` took the focus for, when it was the last to.
    std::optional<Qt::FocusReason> reasonFor(const QWidget* widget) const
    {
        if (!widget || widget_ != widget)
            return std::nullopt;
        return reason_;
    }

private:
    QPointer<QWidget> widget_;
    Qt::FocusReason reason_ = Qt::NoFocusReason;
};

// One filter for every control: what it knows of a control is kept in the
// control's own properties, so controls of any class share it.
class FocusFilter : public QObject {
public:
    using QObject::QObject;

    static FocusFilter& shared()
    {
        static QPointer<FocusFilter> filter;
        if (!filter) {
            filter = new FocusFilter(QCoreApplication::instance());
            if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
                auto* watch = new FocusReasonWatch(filter);
                app->installEventFilter(watch);
                // Only where the keyboard moved the focus does the page
                // follow it: a window made active again, a popup or a dialog
                // that closes, a click and a screen built anew leave it where
                // the user put it.
                connect(app, &QApplication::focusChanged, filter, [f = filter.data(), watch](QWidget*, QWidget* now) {
                    if (f->keyboardBrought(now, watch->reasonFor(now)))
                        KeyboardFocus::bringIntoView(now);
                });
            }
        }
        return *filter;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn: {
            const auto* focus = static_cast<QFocusEvent*>(event);
            bool keyboard = cameByKeyboard(focus);
            tabbedPastPopup_ = nullptr;
            // Tab pressed while a popup was open (a field's offers) moves the
            // focus only as the popup closes, for a reason of the popup's,
            // and the control left hears nothing: the keyboard's ring moves
            // on all the same.
            if (focus->reason() == Qt::PopupFocusReason && holder_ && holder_->property(keyboardProperty).toBool()) {
                keyboard = true;
                if (holder_ != widget) {
                    holder_->setProperty(keyboardProperty, false);
                    holder_->update();
                    updateFace(holder_);
                    // Within one window the keyboard moved on; from a popup
                    // of its own (the Ask panel) it only comes back.
                    if (holder_->window() == widget->window())
                        tabbedPastPopup_ = widget;
                }
            }
            holder_ = widget;
            widget->setProperty(keyboardProperty, keyboard);
            widget->update();
            updateFace(widget);
            break;
        }
        case QEvent::FocusOut: {
            const bool keyboard = widget->property(keyboardProperty).toBool();
            widget->setProperty(keyboardProperty, false);
            widget->update();
            updateFace(widget);
            // A control that is being disabled hands the focus on (the
            // toolkit moves it along the window's chain first), and a scroll
            // area on the way would scroll that control into view: the page
            // stays where the user put it until the focus has settled.
            if (!widget->isEnabled())
                leaving_ = { widget, barsAround(widget), keyboard };
            break;
        }
        case QEvent::Hide:
            // A control that goes while it holds the keyboard (it, or the
            // part of the view it sits in, is hidden) hands it on before the
            // toolkit would move it along the window's chain.
            if (widget->hasFocus() && widget->window()->isVisible())
                handOn(widget, widget->property(keyboardProperty).toBool(), false);
            break;
        case QEvent::Paint: {
            const auto ring = KeyboardFocus::Ring(widget->property(ringProperty).toInt());
            const auto* field = qobject_cast<const QWidget*>(widget->property(ringForProperty).value<QObject*>());
            if (ring == KeyboardFocus::Ring::own || !KeyboardFocus::shows(field ? field : widget))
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
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()))
                KeyboardFocus::followClick(widget);
            break;
        }
        case QEvent::EnabledChange: {
            const Leaving left = std::exchange(leaving_, Leaving {});
            if (left.widget == widget) {
                for (const BarPosition& b : left.bars) {
                    if (b.bar)
                        b.bar->setValue(b.value);
                }
                if (!widget->isEnabled() && widget->window()->isVisible())
                    handOn(widget, left.keyboard, true);
            } else if (widget->isEnabled() && regain_ == widget) {
                // The control that held the keyboard when it was disabled,
                // in a view with no other stop, takes it back, unless the
                // user has moved it on meanwhile.
                regain_ = nullptr;
                if (parkedOn_ && QApplication::focusWidget() == parkedOn_ && widget->isVisible())
                    give(widget, regainRing_);
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                && !(key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
                orderByReading(widget->window());
                break;
            }
            if (key->modifiers() & ~Qt::KeypadModifier)
                break;
            if (isArrow(key->key()) && widget->property(groupProperty).toBool()) {
                const bool next = key->key() == Qt::Key_Right || key->key() == Qt::Key_Down;
                if (QWidget* neighbour = groupNeighbour(widget, next)) {
                    if (widget->property(rovingProperty).toBool()) {
                        neighbour->setFocusPolicy(Qt::TabFocus);
                        widget->setFocusPolicy(Qt::NoFocus);
                    }
                    KeyboardFocus::focusByKey(neighbour);
                }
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

    // Whether the keyboard moved the focus to `widget`, which took it for
    // `reason`: Tab, Shift+Tab or a shortcut, or Tab while a popup was open.
    bool keyboardBrought(const QWidget* widget, std::optional<Qt::FocusReason> reason) const
    {
        if (!widget || !reason)
            return false;
        switch (*reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            return true;
        case Qt::PopupFocusReason:
            return tabbedPastPopup_ == widget;
        default:
            return false;
        }
    }

private:
    static void updateFace(QWidget* field)
    {
        if (auto* face = qobject_cast<QWidget*>(field->property(faceProperty).value<QObject*>()))
            face->update();
    }

    static void give(QWidget* control, bool ring)
    {
        if (ring)
            KeyboardFocus::passKeyboard(control);
        else
            control->setFocus(Qt::OtherFocusReason);
    }

    // `control` goes or is disabled while it holds the focus: the next stop
    // of its view takes it, with the ring where the control had it. A view
    // with no other stop keeps the keys itself (its Return may still act),
    // and a control that was only disabled takes them back once enabled.
    void handOn(QWidget* control, bool ring, bool disabled)
    {
        if (QWidget* next = stopAfter(control)) {
            give(next, ring);
            return;
        }
        QWidget* root = readingRootOf(control);
        QWidget* park = nullptr;
        for (QWidget* w = control->parentWidget(); w && !park; w = w->parentWidget()) {
            if (w->focusPolicy() != Qt::NoFocus && w->isVisible() && w->isEnabled())
                park = w;
            if (w == root)
                break;
        }
        if (!park)
            return;
        park->setFocus(Qt::OtherFocusReason);
        if (disabled) {
            regain_ = control;
            parkedOn_ = park;
            regainRing_ = ring;
        }
    }

    // The last control that took the focus.
    QPointer<QWidget> holder_;
    // The control Tab reached while a popup was open, as it took the focus.
    QPointer<QWidget> tabbedPastPopup_;

    struct Leaving {
        QWidget* widget = nullptr;
        std::vector<BarPosition> bars;
        bool keyboard = false;
    };
    Leaving leaving_;
    // A disabled control whose keys its view holds meanwhile.
    QPointer<QWidget> regain_;
    QPointer<QWidget> parkedOn_;
    bool regainRing_ = false;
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

void installField(QWidget* field, QWidget* face, Ring ring, qreal radius)
{
    if (!face)
        face = field;
    // Typed into: it keeps its arrows and its click focus.
    field->setProperty(arrowsProperty, true);
    field->setProperty(faceProperty, QVariant::fromValue<QObject*>(face));
    face->setProperty(ringForProperty, QVariant::fromValue<QObject*>(field));
    face->setProperty(ringProperty, int(ring));
    face->setProperty(radiusProperty, radius);
    for (QWidget* w : { field, face }) {
        w->removeEventFilter(&FocusFilter::shared());
        w->installEventFilter(&FocusFilter::shared());
    }
}

void followReadingOrder(QWidget* root)
{
    root->setProperty(readingRootProperty, true);
}

QWidget* firstStop(QWidget* within)
{
    orderByReading(within->window());
    QList<QWidget*> stops;
    collectStops(within, stops);
    for (QWidget* w : std::as_const(stops)) {
        if (w->isVisibleTo(within->window()))
            return w;
    }
    return nullptr;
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

void passKeyboard(QWidget* control)
{
    control->setFocus(Qt::OtherFocusReason);
    keyUsed(control);
}

void joinGroup(QWidget* control, GroupStops stops)
{
    control->setProperty(groupProperty, true);
    if (stops == GroupStops::one) {
        control->setProperty(rovingProperty, true);
        // The first of the group is the stop until the arrows move on.
        bool first = true;
        if (QWidget* parent = control->parentWidget()) {
            for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (w == control)
                    break;
                first = first && !w->property(rovingProperty).toBool();
            }
        }
        control->setFocusPolicy(first ? Qt::TabFocus : Qt::NoFocus);
    }
}

void bringIntoView(QWidget* control)
{
    if (!control || control->isWindow())
        return;
    for (QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(control))
            continue;
        QWidget* page = area->widget();
        const QRect box(control->mapTo(page, QPoint(0, 0)), control->size());
        const QSize seen = area->viewport()->size();
        // Along each axis: a control that fits is shown whole with some room
        // around it; a larger one at least from its start.
        const auto along = [](QScrollBar* bar, int start, int length, int window) {
            const int at = bar->value();
            if (length + 2 * viewMargin <= window) {
                if (start - viewMargin < at)
                    bar->setValue(start - viewMargin);
                else if (start + length + viewMargin > at + window)
                    bar->setValue(start + length + viewMargin - window);
            } else if (start + length <= at || start >= at + window) {
                bar->setValue(start - viewMargin);
            }
        };
        along(area->verticalScrollBar(), box.top(), box.height(), seen.height());
        along(area->horizontalScrollBar(), box.left(), box.width(), seen.width());
    }
}

void followClick(QWidget* control)
{
    QWidget* holder = QApplication::focusWidget();
    if (!holder || holder == control || !control->isEnabled() || !control->property(groupProperty).toBool()
        || !holder->property(groupProperty).toBool() || holder->parentWidget() != control->parentWidget())
        return;
    if (control->property(rovingProperty).toBool()) {
        control->setFocusPolicy(Qt::TabFocus);
        holder->setFocusPolicy(Qt::NoFocus);
    }
    if (holder->property(keyboardProperty).toBool())
        passKeyboard(control);
    else
        control->setFocus(Qt::OtherFocusReason);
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
