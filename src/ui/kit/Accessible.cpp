#include "ui/kit/Accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr char roleProperty[] = "quorlaneAccessibleRole";

// A painted view with no children of its own for assistive technology: the
// role is read at each question, so a view may change it after the
// interface was made.
class DescribedView : public QAccessibleWidget {
public:
    explicit DescribedView(QWidget* view)
        : QAccessibleWidget(view)
    {
    }

    QAccessible::Role role() const override { return Accessible::roleOf(widget()); }
};

QAccessibleInterface* describedFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType() || !object->property(roleProperty).isValid())
        return nullptr;
    return new DescribedView(static_cast<QWidget*>(object));
}

} // namespace

namespace Accessible {

void describe(QWidget* view, QAccessible::Role role, const QString& name, const QString& description)
{
    static const bool installed = [] {
        QAccessible::installFactory(describedFactory);
        return true;
    }();
    Q_UNUSED(installed);
    view->setProperty(roleProperty, int(role));
    // An interface made before the view had its role (a name given
    // earlier asks for one) is dropped, so the next question makes one
    // that reads the role.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view);
    if (made && !dynamic_cast<DescribedView*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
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
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(view));
    return iface ? iface->role() : QAccessible::NoRole;
}

} // namespace Accessible
