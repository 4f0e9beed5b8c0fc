#include "ui/kit/PaintedListAccessible.h"

#include <QWidget>

PaintedListAccessible::PaintedListAccessible(QWidget* widget, const QString& name)
    : QAccessibleWidget(widget, QAccessible::List, name)
{
}

PaintedListAccessible::~PaintedListAccessible()
{
    for (QAccessible::Id id : std::as_const(items_))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* PaintedListAccessible::child(int index) const
{
    if (index < 0 || index >= itemCount())
        return nullptr;
    while (items_.size() <= index)
        items_.append(QAccessible::registerAccessibleInterface(makeItem(int(items_.size()))));
    return QAccessible::accessibleInterface(items_.at(index));
}

int PaintedListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (int i = 0; i < items_.size() && i < itemCount(); ++i) {
        if (QAccessible::accessibleInterface(items_.at(i)) == child)
            return i;
    }
    return -1;
}

QAccessibleInterface* PaintedListAccessible::childAt(int x, int y) const
{
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < itemCount(); ++i) {
        if (itemRect(i).contains(local))
            return child(i);
    }
    return nullptr;
}

QAccessibleInterface* PaintedListAccessible::focusChild() const
{
    return widget()->hasFocus() ? child(focusedItem()) : nullptr;
}
