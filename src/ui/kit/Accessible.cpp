#include "ui/kit/Accessible.h"

#include <QAbstractButton>
#include <QAccessibleActionInterface>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

constexpr char roleProperty[] = "quorlaneAccessibleRole";
constexpr char chosenProperty[] = "quorlaneChosen";

const PaintedParts* partsOf(const QWidget* view)
{
    return dynamic_cast<const PaintedParts*>(view);
}

// One painted part; what it says is read from its view at each question.
class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PartAccessible(QWidget* view, int index)
        : view_(view)
        , index_(index)
    {
    }

    bool isValid() const override { return view_ && partsOf(view_) && index_ < parts().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? part().name : QString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = part().rect;
        return QRect(view_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return isValid() ? part().role : QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const PaintedPart p = part();
        // Words on the page are read, not visited.
        const bool words = p.role == QAccessible::StaticText || p.role == QAccessible::Heading;
        s.focusable = p.enabled && !words;
        s.disabled = !p.enabled;
        s.focused = view_->hasFocus() && partsOf(view_)->focusedPart() == index_;
        s.invisible = !view_->isVisible();
        if (p.chosen) {
            s.checkable = true;
            s.checked = *p.chosen;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        return isValid() && state().focusable ? QStringList { pressAction() } : QStringList();
    }
    void doAction(const QString& name) override
    {
        if (isValid() && name == pressAction() && state().focusable)
            const_cast<PaintedParts*>(partsOf(view_))->pressPart(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QList<PaintedPart> parts() const { return partsOf(view_)->accessibleParts(); }
    PaintedPart part() const { return parts().at(index_); }

    QPointer<QWidget> view_;
    int index_;
};

// A view we paint ourselves, or one option of a choice: the role and the
// chosen state are read at each question, so a view may change them after
// the interface was made. A view with painted parts has them as children.
class DescribedView : public QAccessibleWidget {
public:
    explicit DescribedView(QWidget* view)
        : QAccessibleWidget(view)
    {
    }

    ~DescribedView() override
    {
        for (QAccessible::Id id : std::as_const(parts_))
            QAccessible::deleteAccessibleInterface(id);
    }

    // The painted parts come first, then the view's child widgets.
    int childCount() const override { return partCount() + QAccessibleWidget::childCount(); }

    QAccessibleInterface* child(int index) const override
    {
        const int parts = partCount();
        if (index >= parts)
            return QAccessibleWidget::child(index - parts);
        if (index < 0)
            return nullptr;
        while (parts_.size() <= index)
            parts_.append(QAccessible::registerAccessibleInterface(
                new PartAccessible(const_cast<QWidget*>(widget()), int(parts_.size()))));
        return QAccessible::accessibleInterface(parts_.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int parts = partCount();
        for (int i = 0; i < parts_.size() && i < parts; ++i) {
            if (QAccessible::accessibleInterface(parts_.at(i)) == child)
                return i;
        }
        const int own = QAccessibleWidget::indexOfChild(child);
        return own < 0 ? -1 : parts + own;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (const PaintedParts* parts = partsOf(widget())) {
            const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
            const QList<PaintedPart> list = parts->accessibleParts();
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).rect.contains(local))
                    return child(i);
            }
        }
        return QAccessibleWidget::childAt(x, y);
    }

    QAccessibleInterface* focusChild() const override
    {
        const PaintedParts* parts = partsOf(widget());
        if (parts && widget()->hasFocus() && parts->focusedPart() >= 0)
            return child(parts->focusedPart());
        return QAccessibleWidget::focusChild();
    }

    QAccessible::Role role() const override { return Accessible::roleOf(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (widget()->property(chosenProperty).isValid()) {
            s.checkable = true;
            s.checked = widget()->property(chosenProperty).toBool();
        }
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        QString said = QAccessibleWidget::text(t);
        // A button with words is named by them, as the toolkit's own
        // buttons are.
        if (t == QAccessible::Name && said.isEmpty()) {
            if (const auto* b = button())
                said = b->text().remove(QLatin1Char('&'));
        }
        return said;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (button())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (QAbstractButton* b = button(); b && name == pressAction() && b->isEnabled())
            b->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }
    int partCount() const
    {
        const PaintedParts* parts = partsOf(widget());
        return parts ? int(parts->accessibleParts().size()) : 0;
    }

    mutable QList<QAccessible::Id> parts_;
};

constexpr char listedProperty[] = "quorlaneListedWindow";

// The popup windows listed with the application's windows while they show.
QList<QPointer<QWidget>>& listedWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

QList<QWidget*> shownListedWindows()
{
    QList<QWidget*> shown;
    for (const QPointer<QWidget>& w : std::as_const(listedWindows())) {
        if (w && w->isVisible())
            shown.append(w);
    }
    return shown;
}

// The toolkit leaves popup windows out of the application's windows for
// assistive technology; ours (a popover, the tray panel) hold controls a
// screen reader must find, so they are listed after the others.
class ApplicationWithPopups : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(shownListedWindows().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleApplication::childCount();
        if (index < own)
            return QAccessibleApplication::child(index);
        const QList<QWidget*> popups = shownListedWindows();
        return index - own < popups.size() ? QAccessible::queryAccessibleInterface(popups.at(index - own)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int own = QAccessibleApplication::indexOfChild(child);
        if (own >= 0 || !child)
            return own;
        const qsizetype at = shownListedWindows().indexOf(qobject_cast<QWidget*>(child->object()));
        return at < 0 ? -1 : QAccessibleApplication::childCount() + int(at);
    }
};

// A listed popup window: a window whose parent is the application, not the
// control it opened from.
class ListedWindow : public QAccessibleWidget {
public:
    explicit ListedWindow(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
};

QAccessibleInterface* describedFactory(const QString& className, QObject* object)
{
    if (object && object == qApp && className == QLatin1String("QApplication"))
        return new ApplicationWithPopups;
    if (object && object->isWidgetType() && object->property(listedProperty).toBool()
        && static_cast<QWidget*>(object)->isWindow())
        return new ListedWindow(static_cast<QWidget*>(object));
    if (!object || !object->isWidgetType())
        return nullptr;
    // Class by class the toolkit asks from the most derived: only that
    // first question is answered, so a subclass's own factory still wins
    // over this one for its base classes.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (!object->property(roleProperty).isValid() && !object->property(chosenProperty).isValid())
        return nullptr;
    return new DescribedView(static_cast<QWidget*>(object));
}

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(describedFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// Makes sure the next question about `view` is answered by DescribedView: an
// interface made before the view had its role or its choice (a name given
// earlier asks for one) is dropped.
void takeOver(QWidget* view)
{
    installFactory();
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view);
    if (made && !dynamic_cast<DescribedView*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

namespace Accessible {

void describe(QWidget* view, QAccessible::Role role, const QString& name, const QString& description)
{
    view->setProperty(roleProperty, int(role));
    takeOver(view);
    // Both setters tell an active screen reader of a change.
    if (view->accessibleName() != name)
        view->setAccessibleName(name);
    if (view->accessibleDescription() != description)
        view->setAccessibleDescription(description);
}

QAccessible::Role roleOf(const QWidget* view)
{
    const QVariant role = view->property(roleProperty);
    if (role.isValid())
        return QAccessible::Role(role.toInt());
    if (view->property(chosenProperty).isValid())
        return QAccessible::RadioButton;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(view));
    return iface ? iface->role() : QAccessible::NoRole;
}

void setChosen(QWidget* control, bool chosen)
{
    const QVariant was = control->property(chosenProperty);
    if (was.isValid() && was.toBool() == chosen)
        return;
    control->setProperty(chosenProperty, chosen);
    if (!was.isValid()) {
        takeOver(control);
        return;
    }
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

void listWindow(QWidget* window)
{
    installFactory();
    window->setProperty(listedProperty, true);
    QList<QPointer<QWidget>>& windows = listedWindows();
    windows.removeAll(nullptr);
    if (!windows.contains(window))
        windows.append(window);
    // The application's interface may have been made before the factory
    // was there.
    if (QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
        app && !dynamic_cast<ApplicationWithPopups*>(app))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
}

void announcePart(QWidget* view, int index)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface* part = whole ? whole->child(index) : nullptr;
    if (!part)
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent state(part, changed);
    QAccessible::updateAccessibility(&state);
    if (view->hasFocus()) {
        QAccessibleEvent focus(part, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

bool isChosen(const QWidget* control)
{
    return control->property(chosenProperty).toBool();
}

} // namespace Accessible
